// The desktop program's Secret Service on a private session bus of the
// test's own, with the window offscreen: secret-tool (libsecret) and
// Python's secretstorage are its clients, run as programs while the test
// serves the bus.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <functional>
#include <memory>

#include "core/crypto/encryption.h"
#include "core/db/field_ids.h"
#include "core/db/params.h"
#include "core/resources/ids.h"
#include "host/secret_service/service.h"
#include "host/secret_service/service_switch.h"
#include "host/window/settings.h"
#include "host/window/view_support.h"
#include "tests/host/window_fixtures.h"
#include "tests/support/database.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

using kwtest::ModalAnswers;
using kwtest::WaitFor;
using kwtest::WindowLib;

const char kClientScript[] = KW_SOURCE_DIR "/tests/host/secret_client.py";

// A session bus of the test's own (dbus-daemon), ended with the test.
class PrivateBus {
 public:
  // config: the bus's configuration file; none for a session bus.
  explicit PrivateBus(const QString& config) {
    // Looks up dbus-daemon on PATH; when it is missing the constructor returns early, so
    // connection_ stays null, Up() is false and SetUp skips the test.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) return;
    const QString kind =
        config.isEmpty() ? QStringLiteral("--session") : QStringLiteral("--config-file=") + config;
    // --nofork keeps the daemon as this QProcess's child, so terminate() in the destructor ends
    // it; --print-address makes its first output line the bus address that is read below.
    process_.start(daemon, {kind, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    // Waits up to 5 s for the address line; on failure the connection is never made and Up()
    // reports false.
    if (!process_.waitForStarted() || !process_.waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(process_.readLine()).trimmed();
    // The connection is registered under Name(); the destructor disconnects by that same name, so
    // the two must stay equal.
    connection_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, Name()));
  }
  // Drops and disconnects Qt's connection before the daemon is terminated, so nothing in this
  // process still uses the bus when it goes away.
  ~PrivateBus() {
    connection_.reset();
    QDBusConnection::disconnectFromBus(Name());
    process_.terminate();
    process_.waitForFinished(5000);
  }
  // False when the daemon was not found, did not start, printed no address within 5 s, or refused
  // the connection.
  bool Up() const { return connection_ != nullptr && connection_->isConnected(); }
  const QString& Address() const { return address_; }
  // Dereferences without a check; only call it after Up() is true, which SetUp guarantees by
  // skipping otherwise.
  QDBusConnection& Connection() { return *connection_; }

 private:
  static QString Name() { return QStringLiteral("secret-service-test"); }
  QProcess process_;
  QString address_;
  std::unique_ptr<QDBusConnection> connection_;
};

// Result of one client program; exitCode stays -1 when the client did not start, hit the watchdog
// or did not exit normally.
struct ClientRun {
  int exitCode = -1;
  QString out;
  QString err;
  // Empty lines are dropped, so an output of "pw 1\n" gives the single entry "pw 1".
  QStringList Lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// The window on a database of its own with the service on the private bus.
class SecretServiceTest : public testing::Test {
 protected:
  // The bus comes first: if it is not up the test is skipped before any database is copied.
  void SetUp() override {
    bus_ = std::make_unique<PrivateBus>(BusConfig());
    if (!bus_->Up()) GTEST_SKIP() << "dbus-daemon is not installed or did not start";
    path_ = kwtest::CopyOfImage(dir_, "Secrets.zorvik");
  }

  // Opens the database (with the key) and starts the service.
  void Serve(const std::string& key = "") {
    // The window is opened first because the service is built on it; an empty key opens a database
    // that has no master password.
    open_ = std::make_unique<kwtest::OpenWindow>(path_, key);
    service_ = std::make_unique<host::secrets::Service>(WindowLib(), Window(), bus_->Connection());
    // Start() must succeed or every client call below would fail.
    ASSERT_TRUE(service_->Start());
  }

  // Valid only once open_ is set, by Serve() or directly as in the option test.
  host::MainWindow& Window() { return open_->window; }

  // Runs a client program on the bus, serving the bus until it ends; input
  // goes to its standard input (secrets never go on its command line).
  ClientRun Run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess client;
    // With runAs_ set, setpriv becomes the program: its options, then the client program, then the
    // client's arguments.
    if (!runAs_.isEmpty()) {
      client.setProgram(QStringLiteral("setpriv"));
      client.setArguments(runAs_ + QStringList{program} + args);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Clients get the test's private bus address, so they talk to this test's service and never to
    // the desktop's own session bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->Address());
    client.setProcessEnvironment(environment);
    if (runAs_.isEmpty()) {
      // Without runAs_ the program is started directly; otherwise start() uses the program and
      // arguments set above.
      client.start(program, args);
    } else {
      client.start();
    }
    ClientRun run;
    if (!client.waitForStarted(5000)) {
      run.err = QStringLiteral("did not start");
      return run;
    }
    // The input is written and the write channel closed, so a client reading its standard input to
    // the end (secret-tool store, the Python script's secret) sees end of file and goes on.
    client.write(input);
    client.closeWriteChannel();
    // Polled with WaitFor up to 30 s instead of a blocking wait, because the service in this
    // process has to answer the client while it runs; a client still running then is killed.
    if (!WaitFor([&] { return client.state() == QProcess::NotRunning; }, 30000)) {
      client.kill();
      client.waitForFinished(5000);
      run.err = QStringLiteral("still running at the watchdog");
      return run;
    }
    // A crash or kill counts as -1, never as the code of a normal exit.
    run.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    run.out = QString::fromUtf8(client.readAllStandardOutput());
    run.err += QString::fromUtf8(client.readAllStandardError());
    return run;
  }

  ClientRun SecretTool(const QStringList& args, const QByteArray& input = {}) {
    return Run(QStringLiteral("secret-tool"), args, input);
  }
  ClientRun Python(const QString& algorithm, const QStringList& args, const QByteArray& input = {}) {
    return Run(QStringLiteral("/usr/bin/python3"), QStringList{kClientScript, algorithm} + args, input);
  }

  // Counts the rows of object whose folder_id is not 1, read straight from the database file.
  int ItemCount() const {
    return kwtest::QueryInt(path_, "SELECT count(*) FROM object WHERE folder_id <> 1");
  }

  static bool HaveSecretTool() {
    return !QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty();
  }
  static bool HaveSecretStorage() {
    // Exit code 0 from importing the module means the Python client script can run.
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-c", "import secretstorage"}) == 0;
  }

  // The configuration of the test's bus; none: a session bus.
  virtual QString BusConfig() { return {}; }

  kwtest::TempDir dir_;
  std::unique_ptr<PrivateBus> bus_;
  std::string path_;
  std::unique_ptr<kwtest::OpenWindow> open_;
  std::unique_ptr<host::secrets::Service> service_;
  // Empty: clients run as the test's own user.
  QStringList runAs_;  // setpriv's options that run clients as another user
};

// Answers the log-on dialog with the administrator's password.
void LogOnWith(QWidget& modal, const char* password) {
  // Fills the log-on dialog's password box and presses OK; a wrong password would leave the dialog
  // open.
  kwtest::Control<QLineEdit>(modal, keyward::ids::kLogOnPassword)->setText(QString::fromLatin1(password));
  kwtest::Control<QPushButton>(modal, keyward::ids::kOk)->click();
}

TEST_F(SecretServiceTest, SecretToolStoresLooksUpReplacesSearchesAndClears) {
  if (!HaveSecretTool()) GTEST_SKIP() << "secret-tool is not installed";
  Serve();
  // secret-tool store reads the secret from standard input; "first pw" has no newline, and lookup
  // prints it back with none, which the comparison below relies on.
  ClientRun run = SecretTool({"store", "--label=Mail account", "service", "mail", "user", "ann"}, "first pw");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(ItemCount(), 1);
  // The folder name is stored encrypted, so the query compares against the data-key encryption of
  // "Secret Service" as written in the file.
  EXPECT_EQ(kwtest::QueryInt(path_, "SELECT count(*) FROM folder WHERE parent_id = 1 AND name = ?",
                             {keyward::DataKeyEncryption().Encrypt("Secret Service")}),
            1)
      << "the folder is made on first use";

  run = SecretTool({"lookup", "service", "mail", "user", "ann"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, "first pw");

  run = SecretTool({"store", "--label=Mail account", "service", "mail", "user", "ann"}, "second pw");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Storing with the same attributes replaces the first item: the count stays 1 and lookup gives
  // the new secret.
  EXPECT_EQ(ItemCount(), 1) << "the same attributes replace the item";
  EXPECT_EQ(SecretTool({"lookup", "service", "mail", "user", "ann"}).out, "second pw");
  EXPECT_TRUE(SecretTool({"lookup", "service", "mail", "user", "bob"}).out.isEmpty());

  ASSERT_EQ(SecretTool({"store", "--label=Other", "service", "mail", "user", "bob"}, "bob pw").exitCode, 0);
  run = SecretTool({"search", "--all", "service", "mail"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("label = Mail account")) << run.out.toStdString();
  // secret-tool prints the label and secret on standard output but the attributes on standard
  // error, hence run.err here.
  EXPECT_TRUE(run.err.contains("attribute.user = bob")) << "secret-tool says attributes on stderr";
  EXPECT_TRUE(run.out.contains("secret = bob pw")) << run.out.toStdString();

  EXPECT_EQ(SecretTool({"clear", "service", "mail", "user", "ann"}).exitCode, 0);
  // The count stays 1 because bob's item, stored above, remains after ann's is cleared.
  EXPECT_EQ(ItemCount(), 1);
  EXPECT_TRUE(SecretTool({"lookup", "service", "mail", "user", "ann"}).out.isEmpty());
  EXPECT_EQ(SecretTool({"lookup", "service", "mail", "user", "bob"}).out, "bob pw");
}

// Both sessions, the same work: the secret crosses in the clear or under
// the agreed key, and the stored value is the same.
TEST_F(SecretServiceTest, PythonClientsStoreFindReadReplaceAndDeleteInBothSessions) {
  if (!HaveSecretStorage()) GTEST_SKIP() << "python3-secretstorage is not installed";
  Serve();
  // "plain" sends secrets in the clear, "dh" under a key agreed for the session; each pass uses
  // its own app= tag so items of one pass never match searches of the other.
  for (const char* name : {"plain", "dh"}) {
    const QString algorithm = QString::fromLatin1(name);
    SCOPED_TRACE(algorithm.toStdString());
    const QString tag = QStringLiteral("app=") + algorithm;
    ClientRun run = Python(algorithm, {"store", "Chat", tag, "user=ann"}, "pw 1\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // store prints the object path of the item it made.
    EXPECT_TRUE(run.out.startsWith("/org/freedesktop/secrets/collection/database/")) << run.out.toStdString();
    EXPECT_EQ(Python(algorithm, {"lookup", tag}).Lines(), QStringList{"pw 1"});
    EXPECT_EQ(Python(algorithm, {"search", tag}).Lines(),
              QStringList{"Chat\tapp=" + algorithm + ",user=ann"});

    // Same attributes with a new label replace the item, so the search still finds exactly one,
    // under the new label.
    ASSERT_EQ(Python(algorithm, {"store", "Chat again", tag, "user=ann"}, "pw 2\n").exitCode, 0);
    EXPECT_EQ(Python(algorithm, {"search", tag}).Lines(),
              QStringList{"Chat again\tapp=" + algorithm + ",user=ann"});
    EXPECT_EQ(Python(algorithm, {"setsecret", tag}, "pw 3\n").Lines(), QStringList{"ok"});
    EXPECT_EQ(Python(algorithm, {"relabel", "Renamed", tag}).Lines(), QStringList{"ok"});
    EXPECT_EQ(Python(algorithm, {"lookup", tag}).Lines(), QStringList{"pw 3"});
    EXPECT_EQ(Python(algorithm, {"search", tag}).Lines(),
              QStringList{"Renamed\tapp=" + algorithm + ",user=ann"});

    EXPECT_EQ(Python(algorithm, {"delete", tag}).Lines(), QStringList{"ok"});
    EXPECT_TRUE(Python(algorithm, {"lookup", tag}).Lines().isEmpty());
  }
  // Both passes deleted their items, so nothing is left.
  EXPECT_EQ(ItemCount(), 0);
}

TEST_F(SecretServiceTest, ALockedDatabaseAnswersWithAPromptAndNeverWithASecret) {
  if (!HaveSecretStorage() || !HaveSecretTool()) GTEST_SKIP() << "the clients are not installed";
  // The file gets the master password before it is opened, and Serve opens it with that password.
  kwtest::GivePassword(path_, "pw");
  Serve("pw");
  // An item is stored while unlocked, so after locking there is a secret to ask for.
  ASSERT_EQ(Python("dh", {"store", "Bank", "site=bank"}, "bank secret\n").exitCode, 0);
  Window().Lock();

  // A client that asks all the same is refused.
  EXPECT_EQ(Python("dh", {"locked", "site=bank"}).Lines(),
            (QStringList{"locked", "error org.freedesktop.Secret.Error.IsLocked"}));
  // The prompt's log-on dialog cancelled: dismissed, and still no secret.
  for (const char* client : {"python3", "secret-tool"}) {
    SCOPED_TRACE(client);
    // Reject cancels each dialog; titles counts the modal windows shown, one log-on dialog per
    // client.
    ModalAnswers answers(kwtest::Reject);
    const ClientRun run = std::string(client) == "python3" ? Python("dh", {"unlock", "site=bank"})
                                                           : SecretTool({"lookup", "site", "bank"});
    EXPECT_EQ(answers.titles.size(), 1u);
    // The Python client reports the dismissed prompt; secret-tool prints nothing.
    EXPECT_EQ(run.out, client == std::string("python3") ? "dismissed\n" : "") << run.err.toStdString();
  }
  EXPECT_TRUE(Window().IsLocked());
  {
    // This time the log-on dialog is answered with the right password, which unlocks the window
    // and lets the lookup go on.
    ModalAnswers answers([](QWidget& modal) { LogOnWith(modal, "pw"); });
    const ClientRun run = SecretTool({"lookup", "site", "bank"});
    EXPECT_EQ(run.out, "bank secret") << "unlocked through the prompt: " << run.err.toStdString();
    EXPECT_EQ(answers.titles.size(), 1u);
  }
  EXPECT_FALSE(Window().IsLocked());
  EXPECT_EQ(Python("plain", {"lookup", "site=bank"}).Lines(), QStringList{"bank secret"});

  // A client locks the window; an item stored meanwhile waits for the
  // log-on and is stored after it, never before.
  EXPECT_EQ(Python("plain", {"lock"}).Lines(), QStringList{"ok"});
  EXPECT_TRUE(Window().IsLocked());
  const int before = ItemCount();
  {
    // Checked while the log-on dialog is open: the item count is unchanged, so the create waits
    // for the unlock.
    ModalAnswers answers([&](QWidget& modal) {
      EXPECT_EQ(ItemCount(), before) << "nothing stored while locked";
      LogOnWith(modal, "pw");
    });
    const ClientRun run = Python("dh", {"create", "Later", "site=later"}, "later secret\n");
    // Expected output: "prompted", then the new item's object path.
    ASSERT_EQ(run.Lines().size(), 2) << run.err.toStdString();
    EXPECT_EQ(run.Lines()[0], "prompted");
    EXPECT_TRUE(run.Lines()[1].startsWith("/org/freedesktop/secrets/collection/database/"));
  }
  EXPECT_EQ(ItemCount(), before + 1);
  EXPECT_EQ(Python("plain", {"lookup", "site=later"}).Lines(), QStringList{"later secret"});
}

// Each change needs its right; refused, the client gets AccessDenied and
// the file is as it was.
TEST_F(SecretServiceTest, AUserWithoutTheRightCannotChangeMakeOrDeleteAnItem) {
  if (!HaveSecretStorage()) GTEST_SKIP() << "python3-secretstorage is not installed";
  struct Case {
    const char* what;
    int right;
    QStringList args;
    QByteArray input;
  };
  const Case cases[] = {
      {"relabel", host::kRightEdit, {"relabel", "Changed", "site=shop"}, {}},
      {"new secret", host::kRightEdit, {"setsecret", "site=shop"}, "changed\n"},
      {"replace", host::kRightEdit, {"store", "Shop", "site=shop"}, "changed\n"},
      {"new item", host::kRightCreate, {"store", "Other", "site=other"}, "other\n"},
      {"delete", host::kRightDelete, {"delete", "site=shop"}, {}},
  };
  // Each case gets a fresh copy: the item is stored with full rights, the service and window are
  // closed (service first, since it is built on the window), the one right is turned off in the
  // file, then both are reopened.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service_.reset();
    open_.reset();
    path_ = kwtest::CopyOfImage(dir_, std::string("Rights ") + c.what + ".zorvik");
    Serve();
    ASSERT_EQ(Python("plain", {"store", "Shop", "site=shop"}, "shop pw\n").exitCode, 0);
    service_.reset();
    open_.reset();
    kwtest::SetAdministratorRight(path_, c.right, 0);
    Serve();
    // The file is dumped before the refused call, so an equal dump afterwards shows nothing was
    // written.
    const std::string before = kwtest::Dump(path_);
    EXPECT_EQ(Python("plain", c.args, c.input).Lines(),
              QStringList{"error org.freedesktop.DBus.Error.AccessDenied"});
    EXPECT_EQ(kwtest::Dump(path_), before) << "nothing written";
    // Withholding a right to change does not stop reading: the original secret still looks up.
    EXPECT_EQ(Python("plain", {"lookup", "site=shop"}).Lines(), QStringList{"shop pw"});
  }
}

TEST_F(SecretServiceTest, ValuesWrittenThroughTheServiceAreEncryptedInTheFileLikeAnyOther) {
  if (!HaveSecretStorage()) GTEST_SKIP() << "python3-secretstorage is not installed";
  kwtest::GivePassword(path_, "pw");
  Serve("pw");
  // Distinctive values, so a search of the raw file bytes cannot hit them by chance.
  const std::string secret = "unmistakable-secret-4711";
  ASSERT_EQ(Python("dh", {"store", "Label-0815", "attribute-name-0815=attribute-value-0815"},
                   QByteArray::fromStdString(secret + "\n"))
                .exitCode,
            0);
  service_.reset();
  open_.reset();  // the program ends: nothing of its own is left open
  // The whole file is read after the program's objects are closed, then searched for each value in
  // the clear.
  const std::string file = kwtest::ReadFileBytes(path_);
  for (const char* clear :
       {"unmistakable-secret-4711", "Label-0815", "attribute-value-0815", "attribute-name-0815"})
    EXPECT_EQ(file.find(clear), std::string::npos) << clear << " is in the file in the clear";
  // Encrypts with the user's password, as the editor would, for comparison with the stored
  // password field.
  keyward::CEncryption user;
  user.SetKey("pw");
  // max(object_id) picks the item just stored, the last one made.
  EXPECT_EQ(kwtest::QueryText(path_,
                              "SELECT value FROM object_data WHERE field_id = ? AND object_id = "
                              "(SELECT max(object_id) FROM object)",
                              {keyward::kFieldPassword}),
            user.Encrypt(secret))
      << "the password field holds the secret as the editor would store it";
}

TEST_F(SecretServiceTest, EverySecretHandedOutIsLoggedWithTheProgramThatAsked) {
  if (!HaveSecretStorage() || !HaveSecretTool()) GTEST_SKIP() << "the clients are not installed";
  // The log on, with the switch of opening objects.
  for (const char* param : {"log", "logpar1"}) ASSERT_EQ(keyward::SetDBParam(param, "1", path_, ""), 1);
  Serve();
  ASSERT_EQ(Python("plain", {"store", "Wifi", "ssid=home"}, "wifi pw\n").exitCode, 0);
  ASSERT_EQ(Python("plain", {"lookup", "ssid=home"}).Lines(), QStringList{"wifi pw"});
  ASSERT_EQ(SecretTool({"lookup", "ssid", "home"}).out, "wifi pw");
  // Two events are expected: the Python lookup and the secret-tool lookup; storing hands nothing
  // out, and the order follows the order of the calls.
  std::vector<std::string> handedOut;
  for (const std::string& event : kwtest::LogEvents(path_, ""))
    if (event.rfind("Secret handed out: ", 0) == 0) handedOut.push_back(event);
  ASSERT_EQ(handedOut.size(), 2u);
  EXPECT_EQ(handedOut[0].find("Secret handed out: python3 ("), 0u) << handedOut[0];
  EXPECT_EQ(handedOut[1].find("Secret handed out: secret-tool ("), 0u) << handedOut[1];
  // No event in the log contains the secret.
  for (const std::string& event : kwtest::LogEvents(path_, ""))
    EXPECT_EQ(event.find("wifi pw"), std::string::npos) << "no secret in the log: " << event;
}

// The option starts the service and takes it away again; another owner of
// the name keeps it, and the window says so.
TEST_F(SecretServiceTest, TheOptionStartsAndStopsTheServiceAndAnotherProviderKeepsTheName) {
  // The window is opened without a Service; ServiceSwitch alone decides whether one runs.
  open_ = std::make_unique<kwtest::OpenWindow>(path_);
  QDBusConnectionInterface* names = bus_->Connection().interface();
  const QString name = QStringLiteral("org.freedesktop.secrets");
  // An empty setting counts as off.
  ASSERT_TRUE(host::WriteSetting(WindowLib(), host::kOptionsSection, "secretservice", ""));
  host::secrets::ServiceSwitch serviceSwitch(WindowLib(), Window(), bus_->Connection());
  serviceSwitch.Apply();
  EXPECT_FALSE(serviceSwitch.Serving()) << "off by default";
  EXPECT_FALSE(names->isServiceRegistered(name).value());

  ASSERT_TRUE(host::WriteSetting(WindowLib(), host::kOptionsSection, "secretservice", "1"));
  serviceSwitch.Apply();
  EXPECT_TRUE(serviceSwitch.Serving());
  EXPECT_TRUE(names->isServiceRegistered(name).value());
  ASSERT_TRUE(host::WriteSetting(WindowLib(), host::kOptionsSection, "secretservice", "0"));
  serviceSwitch.Apply();
  EXPECT_FALSE(serviceSwitch.Serving());
  EXPECT_FALSE(names->isServiceRegistered(name).value());

  // A second connection takes the well-known name first, so Apply cannot take it and says so in
  // the status bar.
  QDBusConnection other = QDBusConnection::connectToBus(bus_->Address(), QStringLiteral("other-provider"));
  ASSERT_TRUE(other.registerService(name));
  ASSERT_TRUE(host::WriteSetting(WindowLib(), host::kOptionsSection, "secretservice", "1"));
  serviceSwitch.Apply();
  EXPECT_FALSE(serviceSwitch.Serving());
  EXPECT_TRUE(Window().statusBar()->currentMessage().contains("another program")) << "said in the status bar";
  // Releases the name and resets the setting to empty, as it was at the start.
  QDBusConnection::disconnectFromBus(QStringLiteral("other-provider"));
  host::WriteSetting(WindowLib(), host::kOptionsSection, "secretservice", "");
}

// A bus that lets every user connect, as a misconfigured one would: the
// service itself still serves its own user alone.
class SecretServiceOnABusForEveryone : public SecretServiceTest {
 protected:
  // A configuration that lets any user connect, send, eavesdrop and own any name, with its socket
  // under /tmp, so a client of another user can reach the service.
  QString BusConfig() override {
    const std::string config = dir_.File("bus.conf");
    kwtest::WriteFileBytes(config,
                           "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                           "<auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>");
    return QString::fromStdString(config);
  }
};

TEST_F(SecretServiceOnABusForEveryone, AProgramOfAnotherUserIsRefusedAndLearnsNothing) {
  if (!HaveSecretStorage()) GTEST_SKIP() << "python3-secretstorage is not installed";
  // Running a client under another user id needs root and setpriv.
  if (getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
    GTEST_SKIP() << "running a client as another user needs root and setpriv";
  Serve();
  ASSERT_EQ(Python("plain", {"store", "Own", "site=own"}, "own pw\n").exitCode, 0);
  // Clients now run as user and group id 65534 with supplementary groups cleared.
  runAs_ = {"--reuid=65534", "--regid=65534", "--clear-groups"};
  for (const char* algorithm : {"plain", "dh"}) {
    SCOPED_TRACE(algorithm);
    for (const QStringList& args :
         {QStringList{"lookup", "site=own"}, QStringList{"store", "Theirs", "site=x"}}) {
      const ClientRun run = Python(QString::fromLatin1(algorithm), args, "their pw\n");
      EXPECT_EQ(run.Lines(), QStringList{"error org.freedesktop.DBus.Error.AccessDenied"})
          << run.err.toStdString();
      // The bus lets everyone through, so this message on standard error shows the refusal came
      // from the service itself.
      EXPECT_TRUE(run.err.contains("Only programs of the same user are served.")) << "refused by the service";
    }
  }
  // Only the test user's own item exists: the other user's store added nothing.
  EXPECT_EQ(ItemCount(), 1);
}

}  // namespace
