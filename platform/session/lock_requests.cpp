/*
 * Listens on a D-Bus connection for the login manager's requests. A Listener, owned by
 * LockRequests through a unique_ptr, subscribes to the manager's PrepareForSleep signal when it is
 * built, then asks the manager, without waiting, for the object path of this process's session.
 * When that reply comes, Listen subscribes to that session's Lock signal. Both signals end in the
 * on_request callback, run from the event loop. A failure at any step is only written to the
 * verbose log.
 */
#include "platform/session/lock_requests.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QString>
#include <string>

#include "platform/system/verbose.h"

namespace mv::session {
namespace {

// The manager has a fixed well-known name, object path and interface, while the session object's
// path is known only from the GetSession or GetSessionByPID reply.
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

// Logs why Lock requests stop here: a missing bus, a failed session look-up or a refused Lock
// match.
void NotHeard(const QString& reason) {
  VerboseLog("lock requests will not be heard: " + reason.toStdString());
}

QString Describe(const QDBusError& e) {
  return e.name() + ": " + e.message();
}

}  // namespace

class LockRequests::Listener : public QObject {
  Q_OBJECT

 public:
  // On an unconnected bus it returns before subscribing or asking anything, so neither signal is
  // heard. A refused PrepareForSleep match is only logged, and the session look-up still goes
  // ahead, so Lock can be heard without sleep.
  Listener(const QDBusConnection& bus, std::function<void(LockRequest)> on_request)
      : bus_(bus), on_request_(std::move(on_request)) {
    if (!bus_.isConnected()) {
      NotHeard("no system bus (" + Describe(bus_.lastError()) + ")");
      return;
    }
    if (!bus_.connect(kService, kManagerPath, kManager, QStringLiteral("PrepareForSleep"), this,
                      SLOT(PrepareForSleep(bool))))
      VerboseLog("sleep will not be heard: " + Describe(bus_.lastError()).toStdString());
    FindSession();
  }

 private Q_SLOTS:
  void Lock() {
    VerboseLog("the login manager asks to lock the session");
    on_request_(LockRequest::Lock);
  }
  void PrepareForSleep(bool start) {
    // The same signal with false tells that the system woke up.
    if (!start) return;
    VerboseLog("the system is going to sleep");
    on_request_(LockRequest::Sleep);
  }

 private:
  // A non-empty XDG_SESSION_ID goes to GetSession, and otherwise this process id goes to
  // GetSessionByPID. The call is sent asynchronously, so the constructor returns at once. `asked`
  // keeps the call as text for the failure log.
  void FindSession() {
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call;
    QString asked;
    if (!id.isEmpty()) {
      call = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, QStringLiteral("GetSession"));
      call << id;
      asked = "GetSession(" + id + ")";
    } else {
      // The pid is sent as uint, which Qt marshals as the D-Bus unsigned 32-bit type.
      const auto pid = static_cast<uint>(::getpid());
      call =
          QDBusMessage::createMethodCall(kService, kManagerPath, kManager, QStringLiteral("GetSessionByPID"));
      call << pid;
      asked = "GetSessionByPID(" + QString::number(pid) + ")";
    }
    // The watcher is a child of this Listener, so it is deleted along with it, and a late answer
    // never reaches the lambda that captures this.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, asked](QDBusPendingCallWatcher* w) {
      // deleteLater, not delete, because the watcher is still emitting this signal.
      w->deleteLater();
      // The reply is expected to hold one object path. An error reply only logs, and Lock is then
      // never heard.
      const QDBusPendingReply<QDBusObjectPath> reply = *w;
      if (reply.isError())
        NotHeard(asked + " failed (" + Describe(reply.error()) + ")");
      else
        Listen(reply.value().path());
    });
  }

  // Subscribes to Lock on the session object that was found. The steps after the match only serve
  // the verbose log, so they are skipped when it is off.
  void Listen(const QString& session) {
    if (!bus_.connect(kService, session, kSession, QStringLiteral("Lock"), this, SLOT(Lock()))) {
      NotHeard("the bus refused a match for the Lock of " + session + " (" + Describe(bus_.lastError()) +
               ")");
      return;
    }
    if (!Verbose()) return;
    // The bus applies a connection's messages in order, so its answer to a call sent after the
    // match rule means that a Lock sent from now on is heard: only then does the log say so.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // This watcher is also parented to the Listener. Its lambda copies session and does not
    // capture this.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ping), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [session](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      VerboseLog("lock requests of session " + session.toStdString() + " are heard");
    });
  }

  QDBusConnection bus_;
  std::function<void(LockRequest)> on_request_;
};

LockRequests::LockRequests(std::function<void(LockRequest)> on_request)
    : LockRequests(QDBusConnection::systemBus(), std::move(on_request)) {}

LockRequests::LockRequests(const QDBusConnection& bus, std::function<void(LockRequest)> on_request)
    : listener_(std::make_unique<Listener>(bus, std::move(on_request))) {}

// Defaulted here, where Listener is complete. Destroying the Listener also destroys its pending
// watchers.
LockRequests::~LockRequests() = default;

}  // namespace mv::session

#include "lock_requests.moc"
