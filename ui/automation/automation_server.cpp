// The automation object on the session bus: its method table and
// dispatch, its registration, the clients it serves and what happens when
// the last of them leaves, and the one waiter behind UtilIsKorvaFreeEvent.
#include "ui/automation/automation_server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <QStringList>

#include "include/korva/host/app_link.h"
#include "include/korva/host/session.h"
#include "ui/automation/automation_methods.h"
#include "ui/automation/automation_object.h"
#include "ui/automation/automation_reply.h"

// The 67 methods in their documented order.
const auto_method auto_methods[AUTO_METHOD_COUNT] = {
    {"DoCommand", "s", "korvaCommand", "i", "korvaErrorCode", am_do_command},
    {"DoCommandAsync", "s", "korvaCommand", "i", "korvaErrorCode", am_do_command_async},
    {"MacroValue", "s", "macroName", "s", "MacroValue", am_macro_value},
    {"ScalarType", "s", "scalarName", "i", "ScalarType", am_scalar_type},
    {"ScalarNumeric", "s", "scalarName", "d", "scalarValue", am_scalar_numeric},
    {"ScalarString", "s", "scalarName", "s", "scalarValue", am_scalar_string},
    {"KrReturnType", "s", "krReturnName", "i", "KrReturnType", am_kr_return_type},
    {"KrReturnNumeric", "s", "krReturnName", "d", "KrReturnNumeric", am_kr_return_numeric},
    {"KrReturnString", "s", "krReturnName", "s", "KrReturnString", am_kr_return_string},
    {"MatrixData", "s", "matrixName", "ad", "matrix", am_matrix_data},
    {"MatrixDataAsVariants", "s", "matrixName", "av", "matrix", am_matrix_data_variants},
    {"MatrixRowNames", "s", "matrixName", "as", "MatrixRowNames", am_matrix_row_names},
    {"MatrixColNames", "s", "matrixName", "as", "MatrixColNames", am_matrix_col_names},
    {"MatrixRowNamesAsVariants", "s", "matrixName", "av", "MatrixRowNames", am_matrix_row_names_variants},
    {"MatrixColNamesAsVariants", "s", "matrixName", "av", "MatrixColNames", am_matrix_col_names_variants},
    {"MatrixRowDim", "s", "matrixName", "i", "MatrixRowDim", am_matrix_row_dim},
    {"MatrixColDim", "s", "matrixName", "i", "MatrixColDim", am_matrix_col_dim},
    {"VariableData", "iii", "variableIndex startObservation endObservation", "v", "data", am_variable_data},
    {"VariableDataAsVariants", "iii", "variableIndex startObservation endObservation", "av", "data",
     am_variable_data_variants},
    {"VariableDataFromName", "suu", "variableName startObservation endObservation", "v", "data",
     am_variable_data_from_name},
    {"VariableDataFromNameAsVariants", "suu", "variableName startObservation endObservation", "av", "data",
     am_variable_data_from_name_variants},
    {"VariablesData", "uuuu", "startVariableIndex endVariableIndex startObservation endObservation", "av", "data",
     am_variables_data},
    {"VariablesDataAsVariants", "uuuu", "startVariableIndex endVariableIndex startObservation endObservation", "av",
     "data", am_variables_data_variants},
    {"VariablesAllData", "uu", "startObservation endObservation", "av", "data", am_variables_all_data},
    {"VariablesAllDataAsVariants", "uu", "startObservation endObservation", "av", "data",
     am_variables_all_data_variants},
    {"KrVariableIndex", "s", "variableName", "i", "variableIndex", am_kr_variable_index},
    {"VariableLabel", "s", "variableName", "s", "VariableLabel", am_variable_label},
    {"VariableLabelArray", "", "", "as", "variableLabels", am_variable_label_array},
    {"VariableLabelAsVariants", "", "", "av", "variableLabels", am_variable_label_variants},
    {"KrVariableName", "i", "variableIndex", "s", "variableName", am_kr_variable_name},
    {"VariableNameArray", "", "", "as", "variableNames", am_variable_name_array},
    {"VariableNameAsVariants", "", "", "av", "variableNames", am_variable_name_variants},
    {"VariableType", "s", "variableName", "y", "VariableType", am_variable_type},
    {"VariableTypeArray", "", "", "ay", "variableTypes", am_variable_type_array},
    {"VariableTypeAsVariants", "", "", "av", "variableTypes", am_variable_type_variants},
    {"VariableValLabel", "i", "variableIndex", "s", "valueLabelName", am_variable_val_label},
    {"VariableValLabelArray", "", "", "as", "valueLabelArray", am_variable_val_label_array},
    {"VariableValLabelAsVariants", "", "", "av", "valueLabelArray", am_variable_val_label_variants},
    {"VariableValLabelCount", "s", "valueLabelName", "i", "count", am_val_label_count},
    {"VariableValLabelForValue", "si", "valueLabelName index", "s", "value", am_val_label_for_value},
    {"VariableValLabelLabelArray", "s", "valueLabelName", "as", "label", am_val_label_label_array},
    {"VariableValLabelLabelAsVariants", "s", "valueLabelName", "av", "label", am_val_label_label_variants},
    {"VariableValLabelValueArray", "s", "valueLabelName", "ai", "value", am_val_label_value_array},
    {"VariableValLabelValueAsVariants", "s", "valueLabelName", "av", "value", am_val_label_value_variants},
    {"UtilIsKorvaFree", "", "", "i", "status", am_util_is_free},
    {"UtilIsKorvaFreeEvent", "", "", "", "", am_util_is_free_event},
    {"UtilIsKrMissingValue", "d", "valueToCheck", "b", "isMissing", am_util_is_missing},
    {"UtilGetKrMissingValue", "", "", "d", "missingValue", am_util_get_missing},
    {"UtilSetKorvaBreak", "", "", "", "", am_util_set_break},
    {"UtilShowKorva", "q", "mode", "", "", am_util_show},
    {"UtilKorvaErrorCode", "", "", "i", "errorCode", am_util_error_code},
    {"UtilKorvaAuthenticate", "s", "authCode", "i", "korvaErrorCode", am_util_authenticate},
    {"VariableDataStrLFromName", "su", "strVariableName j", "ay", "var", am_variable_data_strl_from_name},
    {"VariableDataStrL", "uu", "i j", "ay", "var", am_variable_data_strl},
    {"VariableIsStrLFromName", "s", "strVariableName", "y", "isStrL", am_variable_is_strl_from_name},
    {"VariableIsStrL", "u", "i", "y", "isStrL", am_variable_is_strl},
    {"ScalarByteArray", "s", "scalarName", "ay", "scalar", am_scalar_byte_array},
    {"VarDataBigObs", "idd", "variableIndex startObservation endObservation", "v", "data", am_var_data_big_obs},
    {"VarDataBigObsAsVariants", "idd", "variableIndex startObservation endObservation", "av", "data",
     am_var_data_big_obs_variants},
    {"VarDataBigObsFromName", "sdd", "variableName startObservation endObservation", "v", "data",
     am_var_data_big_obs_from_name},
    {"VarDataBigObsFromNameAsVariants", "sdd", "variableName startObservation endObservation", "av", "data",
     am_var_data_big_obs_from_name_variants},
    {"VarsDataBigObs", "uudd", "startVariableIndex endVariableIndex startObservation endObservation", "av", "data",
     am_vars_data_big_obs},
    {"VarsDataBigObsAsVariants", "uudd", "startVariableIndex endVariableIndex startObservation endObservation",
     "av", "data", am_vars_data_big_obs_variants},
    {"VarsAllDataBigObs", "dd", "startObservation endObservation", "av", "data", am_vars_all_data_big_obs},
    {"VarsAllDataBigObsAsVariants", "dd", "startObservation endObservation", "av", "data",
     am_vars_all_data_big_obs_variants},
    {"VarDataBigObsStrL", "ud", "i j", "ay", "var", am_var_data_big_obs_strl},
    {"VarDataBigObsStrLFromName", "sd", "strVariableName j", "ay", "var", am_var_data_big_obs_strl_from_name},
};

const auto_method *auto_method_find(const QString &name)
{
    for (const auto_method &m : auto_methods)
        if (name == QLatin1String(m.name))
            return &m;
    return nullptr;
}

QString auto_interface_xml()
{
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(QLatin1String(AUTO_INTERFACE));
    for (const auto_method &m : auto_methods) {
        xml += QStringLiteral("    <method name=\"%1\">\n").arg(QLatin1String(m.name));
        const QStringList names = QString::fromLatin1(m.in_names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Every argument is of a basic type: one letter of the signature.
        for (qsizetype i = 0; i < names.size(); ++i)
            xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n")
                       .arg(names[i], QChar::fromLatin1(m.in_sig[i]));
        if (*m.out_sig)
            xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"out\"/>\n")
                       .arg(QLatin1String(m.out_name), QLatin1String(m.out_sig));
        xml += QStringLiteral("    </method>\n");
    }
    xml += QStringLiteral("    <signal name=\"OnFinish\">\n      <arg name=\"noCommand\" type=\"i\"/>\n"
                          "    </signal>\n  </interface>\n");
    return xml;
}

namespace {

QString error_text(int rc)
{
    switch (rc) {
    case AUTO_INVALID: return QStringLiteral("argument out of range, or no such object of that kind");
    case AUTO_NOMEM: return QStringLiteral("out of memory");
    case AUTO_BUSY: return QStringLiteral("Korva is busy");
    default: return QStringLiteral("Korva cannot produce the object");
    }
}

}  // namespace

QDBusMessage auto_dispatch(const QDBusMessage &message)
{
    const auto_method *m = auto_method_find(message.member());
    if (!m)
        return message.createErrorReply(QDBusError::UnknownMethod,
                                        QStringLiteral("no method %1 in %2").arg(message.member(),
                                                                                  QLatin1String(AUTO_INTERFACE)));
    if (message.signature() != QLatin1String(m->in_sig))
        return message.createErrorReply(QDBusError::InvalidArgs,
                                        QStringLiteral("%1 takes (%2), not (%3)")
                                            .arg(QLatin1String(m->name), QLatin1String(m->in_sig),
                                                 message.signature()));
    QVariant out;
    const int rc = m->run(message.arguments(), &out);
    if (rc != AUTO_OK) {
        QString text = error_text(rc);
        // A code that the method gives with its failure (DoCommand's 1004)
        // travels in the message.
        if (out.metaType().id() == QMetaType::Int)
            text += QStringLiteral(" (%1 %2)").arg(QLatin1String(m->out_name)).arg(out.toInt());
        return message.createErrorReply(QLatin1String(auto_error_name(rc)), text);
    }
    if (!*m->out_sig)
        return message.createReply();
    const char *sig = QDBusMetaType::typeToSignature(out.metaType());
    if (!sig || std::strcmp(sig, m->out_sig) != 0)
        return message.createErrorReply(QLatin1String(auto_error_name(AUTO_FAIL)),
                                        QStringLiteral("%1 made no value of its type").arg(QLatin1String(m->name)));
    // A reply that the bus would refuse is never handed to it.
    if (!auto_reply_fits(out))
        return message.createErrorReply(QLatin1String(auto_error_name(AUTO_NOMEM)),
                                        QStringLiteral("the reply is beyond the bus's message limit"));
    return message.createReply(out);
}

namespace {

// The server's state: the object, its bus, its clients, and the waiter
// that tells when the kernel has become free.
struct automation_state {
    KorvaAutomationObject *object = nullptr;
    QDBusServiceWatcher *clients = nullptr;
    int server_mode = 0;
    std::thread waiter;
    std::mutex lock;
    std::condition_variable wake;
    bool armed = false;            // a wait is due (under lock)
    bool stopping = false;         // the waiter ends (under lock)
    std::atomic<int> pending{0};   // UtilIsKorvaFreeEvent calls not yet answered
    std::thread bus_guard;         // a server's watch on its bus, off the main thread
    std::condition_variable guard_wake;
    bool guard_stopping = false;   // the guard ends (under lock)
    // A program that ends without gui_automation_stop still ends its
    // waiter and its guard.
    ~automation_state()
    {
        {
            std::lock_guard<std::mutex> g(lock);
            stopping = true;
            guard_stopping = true;
            wake.notify_one();
            guard_wake.notify_one();
        }
        if (waiter.joinable())
            waiter.join();
        if (bus_guard.joinable())
            bus_guard.join();
    }
};

automation_state &automation()
{
    static automation_state state;
    return state;
}

void finish_due();

// The one waiter: sleeps until a wait is armed, then polls the kernel
// every 10 ms; once it sees the kernel free it asks the main thread to
// answer the pending calls, which checks again there.
void waiter_loop()
{
    automation_state &a = automation();
    std::unique_lock<std::mutex> lk(a.lock);
    for (;;) {
        a.wake.wait(lk, [&] { return a.stopping || a.armed; });
        if (a.stopping)
            return;
        a.armed = false;
        lk.unlock();
        bool stop = false;
        while (!host_session_idle_seen()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::lock_guard<std::mutex> g(a.lock);
            if (a.stopping) {
                stop = true;
                break;
            }
        }
        if (stop)
            return;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, finish_due, Qt::QueuedConnection);
        lk.lock();
    }
}

void arm_waiter()
{
    automation_state &a = automation();
    std::lock_guard<std::mutex> g(a.lock);
    if (!a.waiter.joinable()) {
        a.stopping = false;
        a.waiter = std::thread(waiter_loop);
    }
    a.armed = true;
    a.wake.notify_one();
}

void stop_waiter()
{
    automation_state &a = automation();
    {
        std::lock_guard<std::mutex> g(a.lock);
        a.stopping = true;
        a.armed = false;
        a.wake.notify_one();
    }
    if (a.waiter.joinable())
        a.waiter.join();
    a.stopping = false;
}

// On the main thread: one OnFinish for every call still pending, when
// the kernel is free here too; otherwise the wait goes on.
void finish_due()
{
    automation_state &a = automation();
    if (!a.object || a.pending.load() == 0)
        return;
    if (!auto_kernel_free()) {
        arm_waiter();
        return;
    }
    const int n = a.pending.exchange(0);
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (int i = 0; i < n; ++i) {
        QDBusMessage signal =
            QDBusMessage::createSignal(QLatin1String(AUTO_PATH), QLatin1String(AUTO_INTERFACE), QStringLiteral("OnFinish"));
        signal << 1;
        bus.send(signal);
    }
}

void bus_gone_check();

// A server's bus can go while the main thread waits in a call that runs
// no events and never returns (a blocking D-Bus call under way as the bus
// daemon ends, such as the one the accessibility bridge makes when the
// first window is built): the timer of bus_gone_check cannot fire there.
// This thread looks at the connection twice a second; once it has gone it
// asks the main thread to end the session, and when the main thread has
// not done so within a few seconds it ends the process itself, as nobody
// can reach the server any more.
void bus_guard_loop(QDBusConnection bus)
{
    automation_state &a = automation();
    constexpr auto tick = std::chrono::milliseconds(500);
    constexpr auto grace = std::chrono::seconds(5);
    std::unique_lock<std::mutex> lk(a.lock);
    while (!a.guard_wake.wait_for(lk, tick, [&] { return a.guard_stopping; })) {
        lk.unlock();
        const bool connected = bus.isConnected();
        lk.lock();
        if (connected)
            continue;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, bus_gone_check, Qt::QueuedConnection);
        if (a.guard_wake.wait_for(lk, grace, [&] { return a.guard_stopping; }))
            return;
        // No flush: the stuck thread may hold a stream's lock.
        std::_Exit(0);
    }
}

void start_bus_guard(const QDBusConnection &bus)
{
    automation_state &a = automation();
    std::lock_guard<std::mutex> g(a.lock);
    if (a.bus_guard.joinable())
        return;
    a.guard_stopping = false;
    a.bus_guard = std::thread(bus_guard_loop, bus);
}

void stop_bus_guard()
{
    automation_state &a = automation();
    {
        std::lock_guard<std::mutex> g(a.lock);
        a.guard_stopping = true;
        a.guard_wake.notify_one();
    }
    if (a.bus_guard.joinable())
        a.bus_guard.join();
    a.guard_stopping = false;
}

// Takes the object off the bus and lets go of it.
void drop_object()
{
    automation_state &a = automation();
    stop_waiter();
    stop_bus_guard();
    a.pending = 0;
    if (!a.object)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QLatin1String(AUTO_PATH));
    bus.unregisterService(QLatin1String(AUTO_SERVICE));
    a.object->deleteLater();
    a.object = nullptr;
    a.clients = nullptr;
}

// The program was started to serve: its client has gone, so the session
// ends as the exit command ends it, without freeing the datasets (the
// process ends) and without the questions of the exit path.
void release_and_end()
{
    drop_object();
    // The kernel's own shutdown has begun: it ends the process itself.
    if (host_session_end_unfreed() != 0)
        return;
    std::fflush(nullptr);
    std::_Exit(0);
}

// The last client has left the bus: the final release.
void client_left(const QString &name)
{
    automation_state &a = automation();
    if (!a.clients)
        return;
    a.clients->removeWatchedService(name);
    if (!a.clients->watchedServices().isEmpty())
        return;
    if (a.server_mode)
        release_and_end();
    else
        // A user started this session: its data stay, only the object goes.
        drop_object();
}

// The session bus has gone.
void bus_gone_check()
{
    automation_state &a = automation();
    if (!a.object || QDBusConnection::sessionBus().isConnected())
        return;
    if (a.server_mode)
        release_and_end();
    else
        drop_object();
}

}  // namespace

int am_util_is_free_event(const QVariantList &, QVariant *)
{
    automation().pending.fetch_add(1);
    arm_waiter();
    return AUTO_OK;
}

KorvaAutomationObject::KorvaAutomationObject(QObject *parent) : QDBusVirtualObject(parent) {}

QString KorvaAutomationObject::introspect(const QString &) const
{
    return QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n"
                          "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
                          "    <method name=\"Introspect\">\n"
                          "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
                          "    </method>\n  </interface>\n") +
           auto_interface_xml() + QStringLiteral("</node>\n");
}

bool KorvaAutomationObject::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable") &&
        message.member() == QLatin1String("Introspect")) {
        connection.send(message.createReply(introspect(message.path())));
        return true;
    }
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(AUTO_INTERFACE)) {
        connection.send(message.createErrorReply(QDBusError::UnknownInterface,
                                                 QStringLiteral("no interface %1 here").arg(message.interface())));
        return true;
    }
    automation_state &a = automation();
    // A client is served until it leaves the bus.
    if (a.clients && !message.service().isEmpty() && !a.clients->watchedServices().contains(message.service()))
        a.clients->addWatchedService(message.service());
    const QDBusMessage reply = auto_dispatch(message);
    // A caller that asked for no reply gets none, not even an error.
    if (message.isReplyRequired())
        connection.send(reply);
    return true;
}

int gui_automation_start(int server_mode)
{
    automation_state &a = automation();
    if (a.object)
        return 0;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 1;
    // A server is guarded from here on: its registration calls the bus too.
    if (server_mode)
        start_bus_guard(bus);
    auto *object = new KorvaAutomationObject();
    if (!bus.registerVirtualObject(QLatin1String(AUTO_PATH), object)) {
        delete object;
        stop_bus_guard();
        return 2;
    }
    // One program serves under the name; another running copy keeps it.
    if (!bus.registerService(QLatin1String(AUTO_SERVICE))) {
        bus.unregisterObject(QLatin1String(AUTO_PATH));
        delete object;
        stop_bus_guard();
        return 3;
    }
    a.object = object;
    a.server_mode = server_mode ? 1 : 0;
    a.clients = new QDBusServiceWatcher(object);
    a.clients->setConnection(bus);
    a.clients->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(a.clients, &QDBusServiceWatcher::serviceUnregistered, object, client_left);
    // A bus that goes takes every client with it: a server ends as when its
    // last client leaves (nobody can reach it any more), a user's session
    // only loses the object. The connection is looked at twice a second,
    // whenever the kernel runs the events.
    auto *bus_watch = new QTimer(object);
    bus_watch->setInterval(500);
    QObject::connect(bus_watch, &QTimer::timeout, object, bus_gone_check);
    bus_watch->start();
    host_app_link().automation_server = a.server_mode;
    return 0;
}

void gui_automation_stop()
{
    drop_object();
}
