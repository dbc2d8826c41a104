// The automation object: the table of its 67 methods (bus name, argument
// and result signatures and names, and the routine that answers each), and
// the object that serves them at /org/korva/Automation on the session bus.
//
// A method's routine takes the call's arguments (already checked against
// the method's signature) and gives its result code (auto_result) and,
// when the code is 0, the reply's value. The bus side sends every
// non-zero code as an error, and refuses a reply that is beyond the bus's
// message limits as out of memory.
#pragma once
#include <QDBusVirtualObject>
#include <QList>
#include <QVariant>

class QDBusConnection;
class QDBusMessage;

inline constexpr char AUTO_SERVICE[] = "org.korva.Automation";
inline constexpr char AUTO_PATH[] = "/org/korva/Automation";
inline constexpr char AUTO_INTERFACE[] = "org.korva.Automation1";

using auto_method_fn = int (*)(const QVariantList &args, QVariant *out);

struct auto_method {
    const char *name;
    const char *in_sig;      // the arguments' bus types in order ("" none)
    const char *in_names;    // their names, blank-separated
    const char *out_sig;     // the result's bus type ("" for no result)
    const char *out_name;
    auto_method_fn run;
};

constexpr int AUTO_METHOD_COUNT = 67;
extern const auto_method auto_methods[AUTO_METHOD_COUNT];

// The method of that bus name, null when none.
const auto_method *auto_method_find(const QString &name);
// The introspection text of the interface (methods in table order and the
// OnFinish signal).
QString auto_interface_xml();
// Runs a method on its arguments as the bus side does: the signature is
// checked (InvalidArgs when it differs), the routine runs, and its value
// must fit in one message. The reply, or the error, for message.
QDBusMessage auto_dispatch(const QDBusMessage &message);

// The object registered on the bus. Every call arrives on the main thread
// while the kernel pumps Qt's events. The first call of a client makes it
// watched: when the last watched client has left the bus, the object is
// released (automation_server.cpp).
class KorvaAutomationObject : public QDBusVirtualObject {
    Q_OBJECT
public:
    explicit KorvaAutomationObject(QObject *parent = nullptr);
    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
};
