// The printed-output pager.
#include "kernel/interp/help/print_pager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "kernel/expr/dates/date_names.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"

pager_hold_area pager_hold;

namespace {

constexpr int BREAK_ZONE = 12;   // lines at the end of a page where breaks are chosen

// The logo block of the first page: three lines that draw the product's
// name and its tagline, each right-aligned.
const char *const LOGO[4] = {
    "  __ __  ____  ____  _   _  ____ ",
    " / //_/ / __ // __/ | | / // _  /",
    "/_/ /_/ /____//_/    |__/ /_/ /_/ ",
    "Data analysis and statistical software",
};

// The own stream's device: keeps the line it rendered last.
int32_t own_device(void *data, const void *line, int32_t event)
{
    pager *p = static_cast<pager *>(data);
    if (event != KMCL_EV_LINE || !line) return 0;
    const uint8_t *rec = static_cast<const uint8_t *>(line);
    const size_t n = std::min<size_t>((size_t)kmcl_line_size(rec), sizeof p->line_buffer);
    std::memcpy(p->line_buffer, rec, n);
    return 0;
}

// A paged caller stream's device.
int32_t caller_device(void *data, const void *line, int32_t event)
{
    return pager_put_line(static_cast<pager *>(data), static_cast<const uint8_t *>(line),
                          event == KMCL_EV_LINE ? 1 : event);
}

// Renders KMCL through the own stream; the result is in line_buffer.
void render(pager *p, const std::string &kmcl)
{
    if (!p->own_stream) return;
    uint8_t cr = 0;
    kmcl_write_lines(&cr, p->own_stream, kmcl.data(), (int32_t)kmcl.size());
}

bool stopped(const pager *p) { return p->state >= 4; }

bool has_form_feed(const uint8_t *rec)
{
    const char *m = kmcl_line_markers(rec);
    const char *end = reinterpret_cast<const char *>(rec) + kmcl_line_size(rec);
    while (m < end && *m) {
        if (m[0] == '\f' && m[1] == '\0') return true;
        m += std::strlen(m) + 1;
    }
    return false;
}

bool is_command_line(const uint8_t *rec)
{
    const char *t = kmcl_line_text(rec);
    return t[0] == '.' && t[1] == ' ';
}

bool is_empty_line(const uint8_t *rec) { return kmcl_line_text(rec)[0] == '\0'; }

// A text of the device's width, rendered and sent as an ordinary line; the
// pager's own lines are not counted on the page. False when the run stops.
bool send_own(pager *p, const std::string &kmcl)
{
    render(p, kmcl);
    return pager_call(p, p->line_buffer, PAGER_LINE) != PAGER_STOP;
}

void send_held(pager *p, int from, int to)
{
    for (int i = from; i < to; ++i) pager_number_command(p, pager_hold.slot[i]);
}

}  // namespace

int pager_call(pager *p, const uint8_t *line, int code)
{
    if (p->state == 5) return PAGER_STOP;
    const int r = p->device ? p->device(p->user, line, code) : 0;
    if (r == PAGER_STOP && !p->stopping) {
        p->stopping = 1;
        pager_flush(p);
    }
    return r;
}

int pager_start(kmcl_stream *caller, pager *p, pager_device device, void *user, int width, int page_length,
                int left_margin, int top_margin, int logo)
{
    p->state = 0;
    p->command_counter = 1;
    p->lines_on_page = 0;
    p->held = 0;
    p->page_count = 0;
    p->first_page = 1;
    p->logo = logo ? 1 : 0;
    p->stopping = 0;
    p->own_stream = nullptr;
    p->device = device;
    p->user = user;
    if (device && device(user, nullptr, PAGER_START) == PAGER_STOP) {
        p->state = 5;
        return PAGER_STOP;
    }
    p->state = 1;
    if (width == -1) width = device ? device(user, nullptr, PAGER_ASK_WIDTH) : 79;
    if (page_length == -1) page_length = device ? device(user, nullptr, PAGER_ASK_LENGTH) : 0;
    if (left_margin == -1) left_margin = device ? device(user, nullptr, PAGER_ASK_LEFT) : 0;
    if (top_margin == -1) top_margin = device ? device(nullptr, nullptr, PAGER_ASK_TOP) : 0;
    p->width = (width < 20 || width > 255) ? 79 : width;
    p->page_length = page_length <= BREAK_ZONE ? 0 : page_length;
    p->left_margin = left_margin;
    p->top_margin = top_margin;
    p->own_stream = kmcl_stream_new(0);
    if (p->own_stream) {
        p->own_stream->line_callback = own_device;
        p->own_stream->event_callback = own_device;
        p->own_stream->device_data = p;
        p->own_stream->line_width = std::clamp(p->width, 40, 255);
    }
    if (caller) {
        caller->line_callback = caller_device;
        caller->event_callback = caller_device;
        caller->device_data = p;
        caller->line_width = p->width;
    }
    return 0;
}

int pager_put_line(pager *p, const uint8_t *line, int kind)
{
    if (kind == 1) {
        if (!line) return 0;
        if (p->page_length != 0 && p->lines_on_page >= p->page_length - BREAK_ZONE) {
            const bool mark = has_form_feed(line);
            // A record too large for a hold slot is never copied into one:
            // the held lines go first and it follows them unheld.
            const bool fits = kmcl_line_size(line) <= PAGER_HOLD_SLOT;
            if (!mark && fits) {
                std::memcpy(pager_hold.slot[p->held++], line, (size_t)kmcl_line_size(line));
                if (p->held == PAGER_HOLD_LINES) pager_break_held(p);
                return 0;
            }
            if (p->held > 0 || mark) pager_break_held(p);
        }
        pager_number_command(p, line);
        return 0;
    }
    if (kind == 4 || kind == PAGER_END_DOC) {
        send_held(p, 0, p->held);
        p->held = 0;
        pager_flush(p);
    }
    return 0;
}

void pager_break_held(pager *p)
{
    const int n = p->held;
    int command = -1, empty = -1;
    for (int i = 0; i < n && command < 0; ++i)
        if (is_command_line(pager_hold.slot[i])) command = i;
    for (int i = 0; i < n; ++i)
        if (is_empty_line(pager_hold.slot[i])) empty = i;
    if (command >= 0) {
        send_held(p, 0, command);
        pager_end_page(p);
        p->lines_on_page = 0;
        send_held(p, command, n);
    } else if (empty >= 0) {
        send_held(p, 0, empty + 1);
        pager_end_page(p);
        send_held(p, empty + 1, n);
    } else {
        send_held(p, 0, n);
        pager_end_page(p);
    }
    p->held = 0;
}

void pager_number_command(pager *p, const uint8_t *line)
{
    if (!line || stopped(p) || p->state == 5) return;
    if (has_form_feed(line) && p->lines_on_page > 0) pager_end_page(p);
    if (stopped(p)) return;
    if (p->lines_on_page == 0) pager_page_start(p);
    if (stopped(p)) return;
    if (is_command_line(line)) {
        if (p->left_margin >= 4) {
            render(p, "{txt}" + std::to_string(p->command_counter) + "\n");
            if (pager_call(p, p->line_buffer, PAGER_NUMBER) == PAGER_STOP) return;
        }
        ++p->command_counter;
    }
    if (pager_call(p, line, PAGER_LINE) != PAGER_STOP) ++p->lines_on_page;
}

void pager_page_start(pager *p)
{
    pager_page_header(p);
    if (stopped(p)) return;
    if (p->page_count != 1) return;
    if (p->width > 40 && p->logo) {
        for (const char *l : LOGO)
            if (!send_own(p, std::string("{right:") + l + "}\n")) return;
        if (!send_own(p, "\n")) return;
    }
    const int ulen = (int)std::strlen(p->user_text);
    if (ulen > 0 && ulen + 10 < p->width) {
        char tail[32];
        std::snprintf(tail, sizeof tail, "{space %d}}\n", std::max(0, 22 - ulen));
        if (!send_own(p, "{right:    User: " + kmcl_escape(p->user_text) + tail)) return;
    }
    const int plen = (int)std::strlen(p->project_text);
    if (plen > 0 && plen + 10 < p->width) {
        char tail[32];
        std::snprintf(tail, sizeof tail, "{space %d}}\n", std::max(0, 22 - plen));
        send_own(p, "{right: Project: " + kmcl_escape(p->project_text) + tail);
    }
}

void pager_page_header(pager *p)
{
    if (p->state == 1) {
        p->state = 2;
        if (pager_call(p, nullptr, PAGER_FIRST_PAGE) == PAGER_STOP) return;
    }
    if (p->page_length == 0) {
        ++p->page_count;
        return;
    }
    const time_t now = time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    const char *day = t.tm_wday >= 0 && t.tm_wday <= 6 ? date_day_names[t.tm_wday] : "";
    const char *month = t.tm_mon >= 0 && t.tm_mon <= 11 ? date_month_names[t.tm_mon] : "Illegal month";
    const int page = p->page_count + 1;
    char buf[PAGER_TEXT_SIZE + 128];
    const size_t hlen = std::strlen(p->header_text);
    bool fits = false;
    if (hlen < 80) {
        std::snprintf(buf, sizeof buf, "%s  %s %s %i %02i:%02i:%02i %i   Page %i", p->header_text, day, month,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900, page);
        fits = (int)std::strlen(buf) <= p->width;
    }
    if (!fits) {
        std::snprintf(buf, sizeof buf, "%s %s %i %02i:%02i:%02i %i   Page %i", day, month, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec, t.tm_year + 1900, page);
        if ((int)std::strlen(buf) > p->width) {
            std::snprintf(buf, sizeof buf, "Page %i", page);
            if ((int)std::strlen(buf) > p->width) buf[0] = '\0';
        }
    }
    render(p, kmcl_escape(buf) + "\n");
    p->state = 3;
    if (pager_call(p, p->line_buffer, PAGER_HEADER) == PAGER_STOP) return;
    ++p->page_count;
}

void pager_end_page(pager *p)
{
    if (pager_call(p, nullptr, PAGER_END_PAGE) == PAGER_STOP) return;
    p->lines_on_page = 0;
    p->state = 2;
}

void pager_flush(pager *p)
{
    if (p->state == 0 || p->state == 5) {
        p->state = 5;
        return;
    }
    if (p->state == 4) return;
    if (p->state == 3) pager_end_page(p);
    if (p->state == 4 || p->state == 5) return;
    if (p->state == 2) pager_call(p, nullptr, PAGER_END_DOC);
    if (p->state == 4 || p->state == 5) return;
    p->state = 4;
    pager_call(p, nullptr, PAGER_CLOSE);
}

void pager_free(pager *p)
{
    if (p->own_stream) kmcl_stream_free(p->own_stream);
    p->own_stream = nullptr;
}

int32_t pager_print_lines(pager *p, pager_device device, void *user, int width, int page_length, int left_margin,
                          int top_margin, int logo, const uint8_t *(*line)(void *window, int32_t n), void *window,
                          int32_t first, int32_t last)
{
    pager_start(nullptr, p, device, user, width, page_length, left_margin, top_margin, logo);
    int32_t sent = 0;
    for (int32_t n = first; n <= last && p->state < 4; ++n)
        if (const uint8_t *rec = line(window, n)) {
            pager_put_line(p, rec, PAGER_LINE);
            ++sent;
        }
    if (p->state > 0 && p->state < 4) {
        for (int i = 0; i < p->held; ++i) pager_number_command(p, pager_hold.slot[i]);
        p->held = 0;
        pager_flush(p);
    }
    pager_flush(p);
    return sent;
}
