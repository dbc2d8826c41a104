// Where a text's UTF-8 stops, the encodings offered for it and its
// conversion into UTF-8 through ICU's converters.
#include "kernel/winhost/doedit/doedit_encoding.h"

#include <unicode/utf8.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/interp/core/win_prefs.h"

const doedit_open_encoding doedit_open_encodings[] = {
    {"ENCODING_WESTERN_WINDOWS_LATIN_1", "windows-1252"},
    {"ENCODING_CHINESE_1", "GBK"},
    {"ENCODING_CHINESE_2", "gb18030"},
    {"ENCODING_CYRILLIC_WINDOWS", "windows-1251"},
    {"ENCODING_JAPANESE_1", "iso-2022-jp"},
    {"ENCODING_JAPANESE_2", "shift_jis"},
    {"ENCODING_KOREAN_1", "iso-2022-kr"},
    {"ENCODING_CHINESE_3", "gb2312"},
    {"ENCODING_CHINESE_4", "big5"},
    {"ENCODING_WESTERN_ISO_LATIN_1", "iso-8859-1"},
    {"ENCODING_WESTERN_ISO_LATIN_9", "iso-8859-15"},
    {"ENCODING_WESTERN_MAC_OS_ROMAN", "macroman"},
};
const int doedit_open_encoding_count = (int)(sizeof doedit_open_encodings / sizeof doedit_open_encodings[0]);

const doedit_encoding_row doedit_encoding_rows[] = {
    {"Arabic (DOS)", "cp864", "cp864 ibm864 csibm864 ibm-864"},
    {"Arabic (ISO 8859-6)", "iso-8859-6", "iso-8859-6 iso_8859-6 iso-ir-127 ecma-114 asmo-708 arabic csisolatinarabic"},
    {"Arabic (Windows)", "windows-1256", "windows-1256 cp1256 ibm-5352"},
    {"Baltic (DOS)", "cp775", "cp775 ibm775 cspc775baltic ibm-775"},
    {"Baltic (ISO Latin 7)", "iso-8859-13", "iso-8859-13 iso_8859-13 latin7 l7 ibm-921"},
    {"Baltic (Windows)", "windows-1257", "windows-1257 cp1257 ibm-5353"},
    {"Canadian French (DOS)", "cp863", "cp863 ibm863 csibm863 ibm-863"},
    {"Celtic (ISO Latin 8)", "iso-8859-14", "iso-8859-14 iso_8859-14 iso-ir-199 iso-celtic latin8 l8"},
    {"Central European (DOS Latin 2)", "cp852", "cp852 ibm852 cspcp852 ibm-852"},
    {"Central European (ISO Latin 2)", "iso-8859-2", "iso-8859-2 iso_8859-2 iso-ir-101 latin2 l2 csisolatin2"},
    {"Central European (ISO Latin 4)", "iso-8859-4", "iso-8859-4 iso_8859-4 iso-ir-110 latin4 l4 csisolatin4"},
    {"Central European (Mac OS)", "x-mac-centraleurroman", "x-mac-centraleurroman maccentraleurope x-mac-ce"},
    {"Central European (Windows Latin 2)", "windows-1250", "windows-1250 cp1250 ibm-5346"},
    {"Chinese (GB 18030)", "gb18030", "gb18030 ibm-1392 windows-54936"},
    {"Chinese (GBK)", "gbk", "gbk cp936 ms936 windows-936"},
    {"Chinese (ISO 2022-CN)", "iso-2022-cn", "iso-2022-cn csiso2022cn"},
    {"Cyrillic (DOS)", "cp855", "cp855 ibm855 csibm855 ibm-855"},
    {"Cyrillic (ISO 8859-5)", "iso-8859-5", "iso-8859-5 iso_8859-5 iso-ir-144 cyrillic csisolatincyrillic"},
    {"Cyrillic (KOI8-R)", "koi8-r", "koi8-r koi8 cskoi8r ibm-878"},
    {"Cyrillic (Mac OS)", "x-mac-cyrillic", "x-mac-cyrillic maccyrillic mac-cyrillic"},
    {"Cyrillic (Windows)", "windows-1251", "windows-1251 cp1251 ibm-5347"},
    {"Greek (DOS Greek 1)", "cp851", "cp851 ibm851 csibm851 ibm-851"},
    {"Greek (DOS Greek 2)", "cp869", "cp869 ibm869 cp-gr csibm869 ibm-869"},
    {"Greek (DOS)", "cp737", "cp737 ibm737 ibm-737"},
    {"Greek (ISO 8859-7)", "iso-8859-7", "iso-8859-7 iso_8859-7 iso-ir-126 elot_928 ecma-118 greek greek8 csisolatingreek"},
    {"Greek (Mac OS)", "x-mac-greek", "x-mac-greek macgreek mac-greek"},
    {"Greek (Windows)", "windows-1253", "windows-1253 cp1253 ibm-5349"},
    {"Hebrew (DOS)", "cp862", "cp862 ibm862 cspc862latinhebrew ibm-862"},
    {"Hebrew (ISO 8859-8)", "iso-8859-8", "iso-8859-8 iso_8859-8 iso-ir-138 hebrew csisolatinhebrew"},
    {"Hebrew (Windows)", "windows-1255", "windows-1255 cp1255 ibm-5351"},
    {"Icelandic (DOS)", "cp861", "cp861 ibm861 cp-is csibm861 ibm-861"},
    {"Japanese (EUC)", "euc-jp", "euc-jp eucjp cseucpkdfmtjapanese extended_unix_code_packed_format_for_japanese"},
    {"Japanese (ISO 2022-JP)", "iso-2022-jp", "iso-2022-jp csiso2022jp"},
    {"Japanese (ISO 2022-JP-1)", "iso-2022-jp-1", "iso-2022-jp-1"},
    {"Japanese (ISO 2022-JP-2)", "iso-2022-jp-2", "iso-2022-jp-2 csiso2022jp2"},
    {"Japanese (Shift JIS)", "shift_jis", "shift_jis shift-jis sjis ms_kanji csshiftjis"},
    {"Japanese (Windows, DOS)", "cp932", "cp932 windows-31j ms932 cswindows31j"},
    {"Korean (EUC)", "euc-kr", "euc-kr euckr cseuckr ks_c_5601-1987"},
    {"Korean (ISO 2022-KR)", "iso-2022-kr", "iso-2022-kr csiso2022kr"},
    {"Korean (Windows, DOS)", "cp949", "cp949 windows-949 ms949 uhc"},
    {"Latin-US (DOS)", "cp437", "cp437 ibm437 437 cspc8codepage437 ibm-437"},
    {"Nordic (DOS)", "cp865", "cp865 ibm865 csibm865 ibm-865"},
    {"Nordic (ISO Latin 6)", "iso-8859-10", "iso-8859-10 iso_8859-10 iso-ir-157 latin6 l6 csisolatin6"},
    {"Portuguese (DOS)", "cp860", "cp860 ibm860 csibm860 ibm-860"},
    {"Russian (DOS)", "cp866", "cp866 ibm866 csibm866 ibm-866"},
    {"Simplified Chinese (GB 2312)", "gb2312", "gb2312 csgb2312 euc-cn"},
    {"Simplified Chinese (HZ GB 2312)", "hz-gb-2312", "hz-gb-2312 hz"},
    {"Simplified Chinese (Windows, DOS)", "cp936", "cp936 windows-936 ms936 gbk"},
    {"Thai (ISO 8859-11)", "iso-8859-11", "iso-8859-11 iso_8859-11 tis-620"},
    {"Thai (Windows, DOS)", "cp874", "cp874 windows-874 ibm-874"},
    {"Traditional Chinese (Big 5 HKSCS)", "big5-hkscs", "big5-hkscs big5hkscs"},
    {"Traditional Chinese (Big 5)", "big5", "big5 csbig5 x-big5"},
    {"Traditional Chinese (EUC)", "euc-tw", "euc-tw euctw cns11643"},
    {"Traditional Chinese (Windows, DOS)", "cp950", "cp950 windows-950 ms950"},
    {"Turkish (DOS)", "cp857", "cp857 ibm857 csibm857 ibm-857"},
    {"Turkish (ISO Latin 5)", "iso-8859-9", "iso-8859-9 iso_8859-9 iso-ir-148 latin5 l5 csisolatin5"},
    {"Turkish (Mac OS)", "x-mac-turkish", "x-mac-turkish macturkish mac-turkish"},
    {"Turkish (Windows Latin 5)", "windows-1254", "windows-1254 cp1254 ibm-5350"},
    {"Ukrainian (KOI8-U)", "koi8-u", "koi8-u ibm-1168"},
    {"Unicode (UTF-16)", "utf-16", "utf-16 csutf16 ucs-2"},
    {"Unicode (UTF-16BE)", "utf-16be", "utf-16be csutf16be x-utf-16be unicodebigunmarked"},
    {"Unicode (UTF-16LE)", "utf-16le", "utf-16le csutf16le x-utf-16le unicodelittleunmarked"},
    {"Unicode (UTF-32)", "utf-32", "utf-32 csutf32 ucs-4"},
    {"Unicode (UTF-32BE)", "utf-32be", "utf-32be csutf32be ucs-4be"},
    {"Unicode (UTF-32LE)", "utf-32le", "utf-32le csutf32le ucs-4le"},
    {"Unicode (UTF-7)", "utf-7", "utf-7 csutf7 unicode-1-1-utf-7"},
    {"Vietnamese (Windows)", "windows-1258", "windows-1258 cp1258 ibm-5354"},
    {"Western (ASCII)", "us-ascii", "us-ascii ascii ansi_x3.4-1968 iso-ir-6 iso646-us us ibm367 cp367 csascii"},
    {"Western (DOS Latin 1)", "cp850", "cp850 ibm850 850 cspc850multilingual ibm-850"},
    {"Western (EBCDIC Latin 1)", "ibm037", "ibm037 cp037 ebcdic-cp-us ebcdic-cp-ca ebcdic-cp-nl csibm037 ibm-37"},
    {"Western (ISO Latin 1)", "iso-8859-1", "iso-8859-1 iso_8859-1 iso-ir-100 latin1 l1 ibm819 cp819 csisolatin1"},
    {"Western (ISO Latin 3)", "iso-8859-3", "iso-8859-3 iso_8859-3 iso-ir-109 latin3 l3 csisolatin3"},
    {"Western (ISO Latin 9)", "iso-8859-15", "iso-8859-15 iso_8859-15 latin-9 latin9 csisolatin9 ibm-923"},
    {"Western (Mac OS Roman)", "macroman", "macroman macintosh mac csmacintosh x-mac-roman"},
    {"Western (Windows Latin 1)", "windows-1252", "windows-1252 cp1252 ibm-5348"},
};
const int doedit_encoding_row_count = (int)(sizeof doedit_encoding_rows / sizeof doedit_encoding_rows[0]);

std::string doedit_last_open_encoding = "windows-1252";
std::string doedit_last_convert_encoding;

int64_t doedit_utf8_invalid_at(const char *text, size_t length)
{
    if (!text)
        return -1;
    const auto *s = reinterpret_cast<const uint8_t *>(text);
    // U8_NEXT counts in int32_t; longer texts are walked in chunks that end
    // on a character boundary (a chunk is cut only before a lead byte).
    size_t base = 0;
    while (base < length) {
        size_t chunk = length - base;
        if (chunk > (size_t)INT32_MAX - 8) {
            chunk = (size_t)INT32_MAX - 8;
            while (chunk > 0 && U8_IS_TRAIL(s[base + chunk]))
                --chunk;
            // Nothing but trail bytes ahead: the first eight bytes hold the
            // invalid sequence, as no character is longer than four.
            if (chunk == 0)
                chunk = length - base < 8 ? length - base : 8;
        }
        int32_t i = 0;
        const int32_t n = (int32_t)chunk;
        while (i < n) {
            const int32_t at = i;
            UChar32 c;
            U8_NEXT(s + base, i, n, c);
            if (c < 0)
                return (int64_t)(base + (size_t)at);
        }
        base += chunk;
    }
    return -1;
}

bool doedit_convert_to_utf8(const char *text, int64_t length, const char *encoding, std::string &out)
{
    out.clear();
    if (!text || !encoding || !*encoding)
        return false;
    if (length < 0)
        length = (int64_t)std::strlen(text);
    // The converter counts in int32_t: a longer input would be cut by it.
    if (length == 0 || length > INT32_MAX)
        return false;
    char name[64];
    std::snprintf(name, sizeof name, "%s", encoding);
    // First the length the converter will write, then exactly that room.
    const int64_t need = ustr_convert_from(name, text, length, nullptr, 0, CONV_SUBSTITUTE);
    if (need <= 0 || need >= INT32_MAX)
        return false;
    std::string buf((size_t)need + 1, '\0');
    std::snprintf(name, sizeof name, "%s", encoding);
    const int64_t got = ustr_convert_from(name, text, length, buf.data(), need + 1, CONV_SUBSTITUTE);
    if (got != need)
        return false;
    buf.resize((size_t)got);
    out = std::move(buf);
    return true;
}

bool doedit_open_check_silenced()
{
    char value[32];
    if (!winpref_get("DoEditor", "DoNotPromptNoUTF8", nullptr, value, sizeof value))
        return false;
    return std::atoi(value) != 0;
}

void doedit_open_check_silence(int state)
{
    char value[16];
    std::snprintf(value, sizeof value, "%d", state);
    winpref_set("DoEditor", "DoNotPromptNoUTF8", value);
}
