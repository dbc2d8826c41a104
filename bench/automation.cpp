// Benchmark of the automation object's data replies on 10,000,000
// observations of a double and a str10: the value of VariableData (one
// variable) and of VariablesAllData (both) as the object builds it for
// the bus, against hand loops that copy the column from the store into a
// std::vector<double> and into a QStringList. Then the round trip of
// VariableData and VariablesAllData over 1,000,000 observations through a
// session bus (a client connection of this program calling the object it
// serves), against building the same reply; skipped without a session bus.
//
// Target: building each reply at most 2 times its hand loop.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"

// Qt after the kernel: its keyword macros (slots, signals) would clash with
// the kernel's field names.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>

#include "ui/automation/automation_methods.h"
#include "ui/automation/automation_object.h"
#include "ui/automation/automation_server.h"

namespace {

constexpr int64_t N = 10000000;
constexpr int64_t N_BUS = 1000000;

std::vector<double> hand_doubles(const dsa_store *s, int v, int64_t n)
{
    std::vector<double> out((size_t)n);
    for (int64_t r = 1; r <= n; ++r)
        out[(size_t)(r - 1)] = dsa_get_double(s, v, (uint64_t)r);
    return out;
}

QStringList hand_texts(const dsa_store *s, int v, int64_t n)
{
    QStringList out;
    out.reserve((qsizetype)n);
    const int width = s->typ[v - 1];
    for (int64_t r = 1; r <= n; ++r) {
        const char *p = dsa_cell_at(s, v, (uint64_t)r);
        out.append(QString::fromUtf8(p, (qsizetype)strnlen(p, (size_t)width)));
    }
    return out;
}

void verdict(const char *what, double ours, double base, double target)
{
    print_ratio(what, ours, base, "hand loop");
    std::printf("  %s: %s (target ratio %.1f)\n", what, ours / base <= target ? "ok" : "SLOW", target);
}

// One call of the object from a second connection, pumping this
// program's events until the reply is in: seconds, negative on failure.
double round_trip(QDBusConnection &client, const char *method, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(AUTO_SERVICE), QLatin1String(AUTO_PATH),
                                                    QLatin1String(AUTO_INTERFACE), QLatin1String(method));
    m.setArguments(args);
    const auto t0 = std::chrono::steady_clock::now();
    QDBusPendingCall p = client.asyncCall(m, 600000);
    while (!p.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double t = seconds_since(t0);
    if (p.reply().type() != QDBusMessage::ReplyMessage) {
        std::printf("%s: %s\n", method, qPrintable(p.reply().errorName()));
        return -1;
    }
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench_print_load();
    dsa_store *s = bench_store_start(N);
    if (!s)
        return 1;
    if (timed("generate double d = mod(_n * 7919, 1000003) / 7") < 0 ||
        timed("generate str10 t = \"v\" + string(mod(_n, 100000))") < 0)
        return 1;
    std::printf("%lld observations, a double and a str10\n", (long long)N);

    QVariant reply;
    const double ours_d = best_time(3, [&] { auto_variable_data(1, 1, N, false, &reply); });
    const double base_d = best_time(3, [&] { volatile auto v = hand_doubles(s, 1, N).size(); (void)v; });
    verdict("VariableData, the double", ours_d, base_d, 2.0);

    const double ours_s = best_time(3, [&] { auto_variable_data(2, 1, N, false, &reply); });
    const double base_s = best_time(3, [&] { volatile auto v = hand_texts(s, 2, N).size(); (void)v; });
    verdict("VariableData, the str10", ours_s, base_s, 2.0);

    const double ours_all = best_time(3, [&] { auto_variables_data(1, 2, 1, N, false, &reply); });
    verdict("VariablesAllData, both", ours_all, base_d + base_s, 2.0);
    reply = QVariant();

    // The bus: the object served to a client connection of this program.
    if (gui_automation_start(0) != 0) {
        std::printf("bus round trip: no session bus, skipped\n");
        return 0;
    }
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "bench-client");
    const double build_1 = best_time(3, [&] { auto_variable_data(1, 1, N_BUS, false, &reply); });
    const double trip_1 = best_time(3, [&] { round_trip(client, "VariableData", {1, 1, (int)N_BUS}); });
    const double build_all = best_time(3, [&] { auto_variables_data(1, 2, 1, N_BUS, false, &reply); });
    const double trip_all =
        best_time(3, [&] { round_trip(client, "VariablesAllData", {1u, (unsigned)N_BUS}); });
    std::printf("bus round trip over %lld observations (reply built, marshalled, carried, read back):\n",
                (long long)N_BUS);
    print_ratio("  VariableData, the double", trip_1, build_1, "building it");
    print_ratio("  VariablesAllData, both", trip_all, build_all, "building it");
    gui_automation_stop();
    return 0;
}
