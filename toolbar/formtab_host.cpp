/*
 * Serves the browser extension's requests: Handle keeps a Tab per browser tab id, reads the page
 * snapshot the request carries, dispatches on the request type and answers with the toolbar state
 * plus what the extension is to do (changes to the page, an address to go to, a window to open,
 * whether to watch the page). The work itself goes through functions looked up by name in the core
 * library; when one is missing, the operation it serves does nothing. A fill that has to wait for
 * a page lives in the Tab's pending fields, or in windowFills_ until the new window's tab is
 * known, and RunPendingStep runs it on a later "completed" or "changed" request. recent_ ties a
 * save or fill to the next page saved as its step, and logins_, filled by ListLogins, marks the
 * objects that Fill, MatchesPage and WebFormAddress treat as logins.
 */
#include "toolbar/formtab_host.h"

#include <sys/utsname.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/frame/constants.h"
#include "core/webforms/memory_page.h"
#include "core/webforms/webform_steps.h"
#include "platform/msgbox.h"
#include "platform/secure_memory.h"

namespace keyward::formtab {
namespace {

// Help contexts handed to OpenHelpFile for the Help and Toolbar Help entries.
constexpr int kHelpContext = 1040;
constexpr int kToolbarHelpContext = 1544;
// Windows being opened whose tab is not known yet; beyond this many the
// oldest is forgotten (its window never said which tab it is).
constexpr size_t kMostWindowFills = 16;
// How long a login of several steps waits for its next step, and how long
// after a save or fill a page of the same site may be saved as its next step.
constexpr std::chrono::seconds kStepWait{60};
constexpr std::chrono::minutes kStepSaveWindow{5};

// The seven operations by default action code; the web forms manager and the
// per-form commands use codes of their own for the same operations.
int DefaultCodeOfManagerCode(int managerCode) {
  // Manager codes 2 to 7 each map to an operation; any other code, 1 included, falls to the
  // default and becomes Go & Fill.
  switch (managerCode) {
    case 3:
      return kActionGoAndLogin;
    case 4:
      return kActionLoginInNewWindow;
    case 6:
      return kActionFillInNewWindow;
    case 7:
      return kActionLoginCurrentForm;
    case 2:
      return kActionFillCurrentForm;
    case 5:
      return kActionGoTo;
    default:
      return kActionGoAndFill;
  }
}

// The per-form commands 110, 112, ... 122 stand for the actions 1 to 7 in
// order; 220 to 226 set them as the default.
int ActionOfPerFormCommand(int command) { return (command - kCmdGoAndLogin) / 2 + kActionGoAndLogin; }

// A menu entry as the reply carries it; its id is the command RunCommand dispatches on when a
// "command" request names it.
QJsonObject Item(int id, const char* text, bool greyed = false, bool checked = false) {
  return QJsonObject{{"id", id}, {"text", text}, {"greyed", greyed}, {"checked", checked}};
}
// For names read from the database, which arrive as std::string and go through
// QString::fromStdString.
QJsonObject Item(int id, const std::string& text) {
  return QJsonObject{
      {"id", id}, {"text", QString::fromStdString(text)}, {"greyed", false}, {"checked", false}};
}
// A web form of a list: its command, name and object id (the extension
// asks for the per-form menu of that object).
QJsonObject WebFormItem(int id, const WebFormEntry& entry) {
  QJsonObject item = Item(id, entry.name);
  item.insert("object", entry.objectId);
  return item;
}
QJsonObject Separator() { return QJsonObject{{"separator", true}}; }
QJsonObject Submenu(const char* text, QJsonArray items) {
  return QJsonObject{{"text", text}, {"items", items}};
}

// The per-form operations in menu order: command, its text, default code.
struct Operation {
  int command;
  const char* text;
};
// The order of kOperations follows the per-form command numbers, so PerFormMenu can build both the
// menu and its Set Default Action submenu from this one table through ActionOfPerFormCommand.
constexpr Operation kOperations[] = {
    {kCmdGoAndLogin, "Go & Login"},
    {kCmdLoginInNewWindow, "Login in New Window"},
    {kCmdGoAndFill, "Go & Fill"},
    {kCmdFillInNewWindow, "Fill in New Window"},
    {kCmdLoginCurrentForm, "Login Current Form"},
    {kCmdFillCurrentForm, "Fill Current Form"},
    {kCmdGoTo, "Go to"},
};

// Scheme, host and port of a web address (the port a browser uses when it
// names none).
struct Origin {
  QString scheme;
  QString host;
  int port = -1;
};
Origin OriginOf(const std::string& address) {
  const QUrl url(QString::fromStdString(address));
  Origin origin{url.scheme().toLower(), url.host().toLower(), -1};
  origin.port = url.port(origin.scheme == "https" ? 443 : origin.scheme == "http" ? 80 : -1);
  return origin;
}
std::string HostAndPort(const Origin& origin) {
  // Used only in the questions shown to the user, e.g. "example.com:443".
  return (origin.host + ":" + QString::number(origin.port)).toStdString();
}
// Values saved on a secure page would travel in clear.
bool Downgrades(const Origin& from, const Origin& to) {
  // Only https to http counts; http to https, or either to another scheme, is not a downgrade.
  return from.scheme == "https" && to.scheme == "http";
}

bool AskYes(const std::string& text) {
  // No is the default button, so a question dismissed with Enter refuses.
  return platform::MessageBox(text, kCaption,
                              platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2 |
                                  platform::MB_TOPMOST) == platform::IDYES;
}

std::string OperatingSystem() {
  struct utsname name {};
  // Empty when uname fails, so the bug report's operating system line stays blank.
  if (uname(&name) != 0) return "";
  return std::string(name.sysname) + " " + name.release + " (" + name.version + ") " + name.machine + "\n";
}

}  // namespace

void SortByName(std::vector<WebFormEntry>& list) {
  // Stable and case-insensitive: "bank" and "Bank" keep the order the core library listed them in.
  std::stable_sort(list.begin(), list.end(), [](const WebFormEntry& a, const WebFormEntry& b) {
    return QString::compare(QString::fromStdString(a.name), QString::fromStdString(b.name),
                            Qt::CaseInsensitive) < 0;
  });
}

bool IsWebAddress(const std::string& address) {
  const QString lower = QString::fromStdString(address).toLower();
  return lower.startsWith("http://") || lower.startsWith("https://");
}

bool IsBlankAddress(const std::string& address) {
  static const QStringList kBlank{"",
                                  "about:blank",
                                  "about:newtab",
                                  "about:home",
                                  "chrome://newtab/",
                                  "chrome://new-tab-page/",
                                  "chrome://new-tab-page-third-party/",
                                  "chrome-search://local-ntp/local-ntp.html"};
  // The address is trimmed and lowercased before the lookup, so an empty address or " About:Blank
  // " counts as blank.
  return kBlank.contains(QString::fromStdString(address).trimmed().toLower());
}

FormtabHost::FormtabHost(ToolbarSession& session, CoreLibrary& core) : session_(session), core_(core) {
  // The web forms menu is ready before the first request, without waiting for a "state" request.
  RefreshAllList();
}

FormtabHost::~FormtabHost() = default;

QJsonObject FormtabHost::Handle(const QJsonObject& request) {
  // A request without a seq is answered with seq -1.
  QJsonObject reply{{"type", "reply"}, {"seq", request.value("seq").toInt(-1)}};
  const QString type = request.value("type").toString();
  // "closed" and "opened" return before any tab is made, so they never add an entry to tabs_.
  if (type == "closed") {
    // The tab is gone, and with it what the band knew of it: its page list
    // and a fill still waiting for its page.
    tabs_.erase(request.value("tab").toInt(-1));
    return reply;
  }
  if (type == "opened") {
    // The window opened for a fill has its tab: the fill waits for that
    // tab's page, and no other.
    const auto fill = windowFills_.find(request.value("window").toInt(-1));
    // A window not opened by NewWindow, or one already forgotten as the oldest of too many, brings
    // no fill to its tab.
    if (fill != windowFills_.end()) {
      Tab& opened = tabs_[request.value("tab").toInt(-1)];
      opened.pendingObject = fill->second.objectId;
      opened.pendingSubmit = fill->second.submit;
      opened.pendingDone = 0;
      opened.pendingWatch = false;
      windowFills_.erase(fill);
    }
    return reply;
  }
  // operator[] makes a Tab the first time an id is seen; a request without a tab id is kept under
  // -1.
  Tab& tab = tabs_[request.value("tab").toInt(-1)];
  // The address is the browser's, of the tab; a page that is not on the web
  // is one the band does not work on.
  const std::string address = request.value("url").toString().toStdString();
  // An empty address is what the rest of the class tests for "not a web page": no snapshot, no
  // page list, no fill.
  tab.address = IsWebAddress(address) ? address : "";
  // A blank tab has no web address but may still be sent to a web form's address by Go to or Go &
  // Fill.
  tab.blank = IsBlankAddress(address);
  // -1 when the request names no web form; the per-form commands and the perForm menu need one.
  const int formObject = request.value("form").toInt(-1);

  Context context;
  context.tab = &tab;
  context.title = request.value("title").toString().toStdString();
  // Without this, snapshot.page stays null, and Fill, Save and RunPendingStep return early.
  if (!tab.address.empty())
    context.snapshot = ReadSnapshot(request.value("page"), tab.address, context.title);

  if (type == "navigated") {
    RefreshPageList(tab);
  } else if (type == "state") {
    // The popup opens: its menus are built from these lists.
    RefreshAllList();
    RefreshPageList(tab);
  } else if (type == "completed") {
    // The pending fill runs before the list is refreshed, so the fill sees the lists as they were
    // when it was armed.
    RunCompleted(context);
    RefreshPageList(tab);
  } else if (type == "changed") {
    // The page changed under a login under way (a script showed its next
    // step): the only thing such a change may bring is that step.
    if (tab.pendingObject != -1 && tab.pendingWatch) RunPendingStep(context);
    RefreshPageList(tab);
  } else if (type == "command") {
    RunCommand(request.value("id").toInt(-1), formObject, context);
    RefreshPageList(tab);
  } else {
    reply.insert("error", "unknown request type");
  }
  // Built after the command ran, so the menus and badge show lists it may just have refreshed, and
  // the perForm menu the default it may just have set.
  reply.insert("state", State(tab, formObject));
  const Outcome& outcome = context.outcome;
  if (!outcome.changes.isEmpty()) reply.insert("changes", outcome.changes);
  if (!outcome.navigate.empty()) reply.insert("navigate", QString::fromStdString(outcome.navigate));
  if (!outcome.openWindow.empty()) reply.insert("openWindow", QString::fromStdString(outcome.openWindow));
  if (outcome.window != -1) reply.insert("window", outcome.window);
  if (outcome.hide) reply.insert("hide", true);
  // A login of several steps under way waits for the page to change: the
  // extension watches it and says "changed".
  if (tab.pendingObject != -1 && tab.pendingWatch) reply.insert("watch", true);
  // The first start after registering: the extension shows its welcome page
  // once ("ietbfs", set by --register).
  if (!welcomeAsked_) {
    welcomeAsked_ = true;
    // "1" shows the welcome page once, since the setting is set back to "0"; an empty or "0"
    // setting shows nothing.
    if (std::atoi(session_.ReadSetting("General", "ietbfs").c_str()) != 0) {
      session_.WriteSetting("General", "ietbfs", "0");
      reply.insert("welcome", true);
    }
  }
  return reply;
}

void FormtabHost::RunCompleted(Context& context) {
  // A tab's waiting fill lives until its next web page completes, whatever
  // page that is; the blank page a tab starts with does not count. A login
  // of several steps waits on over its site's pages for its next step.
  if (context.tab->address.empty()) return;
  RunPendingStep(context);
}

void FormtabHost::RunPendingStep(Context& context) {
  Tab& tab = *context.tab;
  // Each pending field is cleared before the fill, so a fill that fails or is refused is not tried
  // again; only the branch below, or Fill itself, arms it anew.
  const int object = std::exchange(tab.pendingObject, -1);
  const bool submit = std::exchange(tab.pendingSubmit, false);
  const unsigned done = std::exchange(tab.pendingDone, 0);
  const bool watched = std::exchange(tab.pendingWatch, false);
  if (object == -1 || context.snapshot.page == nullptr || session_.databasePath().empty()) return;
  // The deadline only binds a watched wait; a fill armed by navigation or by "opened" waits for
  // its next web page however long that takes.
  if (watched && std::chrono::steady_clock::now() > tab.pendingUntil) return;
  // It fills only a page of the web form's own site, and is dropped otherwise.
  if (!MatchesPage(object, tab.address)) return;
  // An automatic fill does not show the https warning; it is dropped silently.
  context.automatic = true;
  int lastStep = 1;
  // A web form of several steps waits on a page of its site that shows no
  // step yet (one between two steps, or a page whose script has still to
  // build its inputs), until it gives up.
  if (Fill(object, submit, context, done, &lastStep) == 0 && (done != 0 || lastStep > 1)) {
    tab.pendingObject = object;
    tab.pendingSubmit = submit;
    tab.pendingDone = done;
    if (!watched) tab.pendingUntil = std::chrono::steady_clock::now() + kStepWait;
    tab.pendingWatch = true;
  }
}

// False when there is no database file; otherwise EnsureLogOn decides, and it may ask the user to
// log on.
bool FormtabHost::NeedsLogOn() { return session_.DatabaseFileExists(true) && session_.EnsureLogOn(); }

void FormtabHost::RunCommand(int id, int formObject, Context& context) {
  Tab& tab = *context.tab;
  // E.g. kCmdFillMenuFirst + 2 fills the third entry of the tab's page list; an id past the list's
  // end does nothing.
  if (id >= kCmdFillMenuFirst && id <= kCmdFillMenuLast) {
    const auto position = static_cast<size_t>(id - kCmdFillMenuFirst);
    if (position >= tab.pageList.size() || !NeedsLogOn()) return;
    Fill(tab.pageList[position].objectId, false, context);
    return;
  }
  if (id >= kCmdWebFormsMenuFirst && id <= kCmdWebFormsMenuLast) {
    // The web forms, then the logins of the tab's page.
    const auto position = static_cast<size_t>(id - kCmdWebFormsMenuFirst);
    // Numbered as State numbers the menu: with 5 web forms, position 6 is logins[1].
    const std::vector<WebFormEntry> logins = LoginsOf(tab);
    if (position >= allList_.size() + logins.size() || !NeedsLogOn()) return;
    const int objectId = position < allList_.size() ? allList_[position].objectId
                                                    : logins[position - allList_.size()].objectId;
    int action = kActionGoAndFill;
    // Without GetWebFormAction, or if it leaves the value, the form is filled the Go & Fill way.
    if (auto get = core_.Find<KwGetWebFormActionFn>("GetWebFormAction")) {
      get(&action, objectId, session_.CurrentLogOn().userId, session_.databasePath().c_str());
    }
    RunOperation(action, objectId, WebFormAddress(objectId), context);
    return;
  }
  // The inverse of PerFormMenu's kCmdSetDefaultFirst + code - 1: kCmdSetDefaultFirst gives action
  // 1 and kCmdSetDefaultFirst + 6 gives action 7.
  if (id >= kCmdSetDefaultFirst && id <= kCmdSetDefaultLast) {
    if (formObject == -1 || !NeedsLogOn()) return;
    if (auto set = core_.Find<KwSetWebFormActionFn>("SetWebFormAction")) {
      set(id - (kCmdSetDefaultFirst - 1), formObject, session_.CurrentLogOn().userId,
          session_.databasePath().c_str());
    }
    return;
  }
  switch (id) {
    case kCmdGoAndLogin:
    case kCmdLoginInNewWindow:
    case kCmdGoAndFill:
    case kCmdFillInNewWindow:
    case kCmdLoginCurrentForm:
    case kCmdFillCurrentForm:
      if (formObject == -1 || !NeedsLogOn()) return;
      // The address is the web form's stored one, read before the operation runs.
      RunOperation(ActionOfPerFormCommand(id), formObject, WebFormAddress(formObject), context);
      return;
    case kCmdGoTo:
      // Only goes there: no database or log-on needed.
      if (formObject != -1) RunOperation(kActionGoTo, formObject, WebFormAddress(formObject), context);
      return;
    case kCmdFill:
      if (tab.pageList.empty() || !NeedsLogOn()) return;
      // The same object the single Fill button names in State when the page list holds one entry.
      Fill(tab.pageList.front().objectId, false, context);
      return;
    case kCmdSave:
      Save(context);
      return;
    case kCmdEditWebForms: {
      if (!NeedsLogOn()) return;
      const host::Library* lib = core_.Get();
      auto run = core_.Find<KwRunWebFormsDlgFn>("RunWebFormsDlg");
      if (lib == nullptr || run == nullptr) return;
      ToolbarSession::LogOn logOn = session_.CurrentLogOn();
      int code = -1;
      int objectId = -1;
      host::OutString address(*lib);
      // The dialog may have changed the web forms, so the list is read again; when it returns a
      // chosen object, its manager code and the address it reports decide what is done.
      run(&code, &objectId, session_.databasePath().c_str(), session_.settingsPath().c_str(),
          logOn.userKey.c_str(), logOn.userId, logOn.rights.data(), address.get());
      platform::WipeString(logOn.userKey);
      RefreshAllList();
      if (objectId != -1) RunOperation(DefaultCodeOfManagerCode(code), objectId, address.str(), context);
      return;
    }
    case kCmdDesktopProgram:
      session_.StartDesktopProgram();
      return;
    case kCmdNew:
      if (session_.NewDatabase()) {
        session_.RememberDatabase();
        RefreshAllList();
      }
      return;
    case kCmdOpen: {
      const std::string chosen = session_.ChooseDatabaseFile();
      if (chosen.empty()) return;
      // The chosen path is kept even when the log-on below fails; it is remembered only once
      // someone has logged on.
      session_.setDatabasePath(chosen);
      // Everyone logs on again, to the database chosen.
      session_.Lock();
      if (session_.EnsureLogOn()) {
        session_.RememberDatabase();
      }
      RefreshAllList();
      return;
    }
    case kCmdLock:
      session_.Lock();
      return;
    case kCmdPasswordGenerator: {
      const host::Library* lib = core_.Get();
      auto run = core_.Find<KwRunPasswordGeneratorFn>("RunPasswordGenerator");
      if (lib == nullptr || run == nullptr) return;
      host::OutString password(*lib);
      int result = 0;
      run(session_.settingsPath().c_str(), password.get(), &result, 1);
      return;
    }
    case kCmdProperties: {
      if (!session_.DatabaseFileExists(true)) return;
      auto run = core_.Find<KwRunDBPropertiesDlgFn>("RunDBPropertiesDlg");
      if (run == nullptr) return;
      ToolbarSession::LogOn logOn = session_.CurrentLogOn();
      int result = 0;
      // The second argument is 1 when no one is logged on, with userId -1.
      run(&result, logOn.userId == -1 ? 1 : 0, session_.databasePath().c_str(), logOn.userKey.c_str());
      platform::WipeString(logOn.userKey);
      return;
    }
    case kCmdHelp:
    case kCmdToolbarHelp:
      if (auto open = core_.Find<KwOpenHelpFileFn>("OpenHelpFile")) {
        // kHelpContext for Help, kToolbarHelpContext for Toolbar Help.
        open(id == kCmdHelp ? kHelpContext : kToolbarHelpContext);
      }
      return;
    case kCmdInformationRequest:
    case kCmdBugReport:
      SendMail(id == kCmdBugReport);
      return;
    case kCmdAbout:
      if (auto about = core_.Find<KwRunAboutDlgFn>("RunAboutDlg")) about("Unknown Mode");
      return;
    case kCmdHideToolbar:
      // Only sets the reply's "hide" flag; the extension hides the toolbar.
      context.outcome.hide = true;
      return;
    default:
      return;
  }
}

void FormtabHost::Save(Context& context) {
  const Tab& tab = *context.tab;
  // The save needs a database file and the snapshot of a web page.
  if (!session_.DatabaseFileExists(true) || context.snapshot.page == nullptr) return;
  if (!session_.EnsureLogOn()) return;
  auto saveStep = core_.Find<KwRunSaveWebFormStepFn>("KwRunSaveWebFormStep");
  auto save = core_.Find<KwRunSaveWebFormFn>("RunSaveWebForm");
  // The step-aware save is preferred; the plain save is the fallback and gets no step target.
  if (saveStep == nullptr && save == nullptr) return;
  // The forms the page lists before the save, so a new object can be told from those already
  // there.
  std::vector<WebFormEntry> before = ListWebForms(tab.address);
  ToolbarSession::LogOn logOn = session_.CurrentLogOn();
  // A recently saved or filled web form of this site that the page may become a step of, or -1.
  const int target = StepTarget(tab.address);
  int result = 0;
  if (saveStep != nullptr) {
    saveStep(&result, context.title.c_str(), tab.address.c_str(), session_.databasePath().c_str(),
             logOn.userKey.c_str(), logOn.userId, context.snapshot.page.get(), logOn.rights.data(), target);
  } else {
    save(&result, context.title.c_str(), tab.address.c_str(), session_.databasePath().c_str(),
         logOn.userKey.c_str(), logOn.userId, context.snapshot.page.get(), logOn.rights.data());
  }
  platform::WipeString(logOn.userKey);
  // Result 3 points recent_ at the target again with a fresh time, so a further page may be saved
  // as the next step; a target of -1 leaves no form to step.
  if (result == 3) recent_ = {target, std::chrono::steady_clock::now()};
  // Only result 1 goes on to refresh the lists.
  if (result != 1) return;
  RefreshAllList();
  // The web form just made is the one a next page may be a step of.
  for (const WebFormEntry& entry : ListWebForms(tab.address)) {
    const bool known = std::any_of(before.begin(), before.end(),
                                   [&](const WebFormEntry& old) { return old.objectId == entry.objectId; });
    if (!known) recent_ = {entry.objectId, std::chrono::steady_clock::now()};
  }
}

int FormtabHost::StepTarget(const std::string& address) {
  // E.g. a form saved or filled 4 minutes ago is a target if it lists for this page; at 6 minutes
  // none is.
  if (recent_.objectId == -1 || std::chrono::steady_clock::now() - recent_.at > kStepSaveWindow) return -1;
  return MatchesPage(recent_.objectId, address) ? recent_.objectId : -1;
}

void FormtabHost::RunOperation(int code, int objectId, const std::string& address, Context& context) {
  // Each action code becomes a Go, New Window or Current Form operation; any code not named, Go &
  // Fill included, fills after going to the address.
  switch (code) {
    case kActionGoAndLogin:
      WebFormAction(objectId, false, true, context);
      return;
    case kActionLoginInNewWindow:
      NewWindow(objectId, true, address, context);
      return;
    case kActionFillInNewWindow:
      NewWindow(objectId, false, address, context);
      return;
    case kActionLoginCurrentForm:
      WebFormAction(objectId, true, true, context);
      return;
    case kActionFillCurrentForm:
      WebFormAction(objectId, true, false, context);
      return;
    case kActionGoTo:
      // Nothing is done on a non-web tab that is not blank, or when the web form's address is not
      // http or https.
      if ((!context.tab->address.empty() || context.tab->blank) && IsWebAddress(address)) {
        context.outcome.navigate = address;
      }
      return;
    default:
      WebFormAction(objectId, false, false, context);
      return;
  }
}

void FormtabHost::WebFormAction(int objectId, bool fillNow, bool submit, Context& context) {
  Tab& tab = *context.tab;
  if (fillNow) {
    // A current-form fill needs the tab to show a web page; it never navigates.
    if (!tab.address.empty()) Fill(objectId, submit, context);
    return;
  }
  // A tab that shows nothing yet is where a user starts from: it goes there.
  if (tab.address.empty() && !tab.blank) return;
  const std::string address = WebFormAddress(objectId);
  if (!IsWebAddress(address)) return;
  context.outcome.navigate = address;
  // Armed with no watch, so the next completed web page of this tab, wherever it is, runs the
  // fill.
  tab.pendingObject = objectId;
  tab.pendingSubmit = submit;
  tab.pendingDone = 0;
  tab.pendingWatch = false;
}

void FormtabHost::NewWindow(int objectId, bool submit, const std::string& address, Context& context) {
  // A new window needs somewhere to go. The fill waits for the tab the
  // browser makes for it, which the extension names in "opened".
  if (!IsWebAddress(address)) return;
  // Each window gets its own id from a counter, which "opened" hands back with the tab the browser
  // made for it.
  const int window = nextWindow_++;
  windowFills_[window] = {objectId, submit};
  // Only one entry, the first the map holds, goes per open, keeping at most kMostWindowFills
  // waiting.
  if (windowFills_.size() > kMostWindowFills) windowFills_.erase(windowFills_.begin());
  context.outcome.openWindow = address;
  context.outcome.window = window;
}

bool FormtabHost::FillAllowed(const std::string& stored, const std::string& address, const Context& context) {
  const Origin from = OriginOf(stored);
  const Origin to = OriginOf(address);
  // An https web form is never filled into an http page, automatically or not; only a fill the
  // user asked for says why.
  if (Downgrades(from, to)) {
    if (!context.automatic) {
      session_.Say("This web form was saved on a secure (https) page. It is not filled into " + address +
                   ", which is not secure.");
    }
    return false;
  }
  if (from.port == to.port || from.scheme != to.scheme || from.host != to.host) return true;
  return AskYes("This web form was saved for " + HostAndPort(from) + ". This page is on " + HostAndPort(to) +
                ", which is another site.\n\nFill this page with the web form's values?");
}

bool FormtabHost::SendAllowed(int objectId, const std::string& stored, const std::string& target) {
  // Without an address of its own (a script's), the form stays on its page.
  if (target.empty() || QString::fromStdString(target).startsWith("javascript:", Qt::CaseInsensitive)) {
    return true;
  }
  const Origin from = OriginOf(stored);
  const Origin to = OriginOf(target);
  // Passes silently only when all hold: a web target, no https to http step, the same port as the
  // stored address, and the web form listing for the target.
  if (IsWebAddress(target) && !Downgrades(from, to) && from.port == to.port &&
      MatchesPage(objectId, target)) {
    return true;
  }
  const std::string where = IsWebAddress(target) ? to.scheme.toStdString() + "://" + HostAndPort(to) : target;
  return AskYes("This form sends what it holds to " + where + ", not to the web form's site " +
                from.scheme.toStdString() + "://" + HostAndPort(from) +
                ".\n\nSend the web form's values there?");
}

// Returns -1 when it could not or may not fill, 0 when the page got nothing, and otherwise the
// step that was filled.
int FormtabHost::Fill(int objectId, bool submit, Context& context, unsigned doneSteps, int* lastStepOut) {
  webforms::MemoryPage* page = context.snapshot.page.get();
  if (page == nullptr) return -1;
  auto fillStep = core_.Find<KwFillWebFormStepFn>("KwFillWebFormStep");
  auto fill = core_.Find<KwGetWebFormDataFn>("GetWebFormData");
  if (fillStep == nullptr && fill == nullptr) return -1;
  const std::string stored = WebFormAddress(objectId);
  if (!FillAllowed(stored, context.tab->address, context)) return -1;
  ToolbarSession::LogOn logOn = session_.CurrentLogOn();
  // The page keeps all its changes; only those past this count are this fill's.
  const size_t before = page->changes().size();
  int step = 1;
  int lastStep = 1;
  // A login fills by input role and leaves step and lastStep at 1; they are worked out below from
  // what was filled.
  if (logins_.count(objectId) != 0) {
    // A login the page never saw: filled by the role of the page's inputs.
    if (auto fillLogin = core_.Find<KwFillLoginFn>("KwFillLogin")) {
      fillLogin(page, objectId, session_.databasePath().c_str(), logOn.userKey.c_str(), submit ? 1 : 0);
    }
  } else if (fillStep != nullptr) {
    fillStep(page, objectId, session_.databasePath().c_str(), logOn.userKey.c_str(), submit ? 1 : 0,
             doneSteps, &step, &lastStep);
  } else {
    fill(page, objectId, 1, session_.databasePath().c_str(), logOn.userKey.c_str(), submit ? 1 : 0);
  }
  platform::WipeString(logOn.userKey);
  // Written before the login branch below changes lastStep.
  if (lastStepOut != nullptr) *lastStepOut = lastStep;
  // Step 0 means no step of the form matched this page; RunPendingStep then may keep waiting.
  if (step == 0) return 0;
  const auto& all = page->changes();
  // Only this fill's changes are passed through SubmitOnlyTheFilledForm, and all later checks and
  // the reply use its result.
  const std::vector<webforms::PageChange> made = SubmitOnlyTheFilledForm(
      std::vector<webforms::PageChange>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), *page);
  for (const webforms::PageChange& change : made) {
    // Where the submit sends the values, asked before anything is done: on
    // No nothing is filled, so the page's script has nothing to send either.
    if (change.kind == webforms::PageChange::Kind::Submit &&
        !SendAllowed(objectId, stored, context.snapshot.SubmitTarget(change.form))) {
      return -1;
    }
  }
  const bool filled = std::any_of(made.begin(), made.end(), [](const webforms::PageChange& change) {
    return change.kind == webforms::PageChange::Kind::SetValue ||
           change.kind == webforms::PageChange::Kind::SetChecked;
  });
  // A fill that only pressed or submitted, with no value set or box checked, counts as nothing
  // filled.
  if (!filled) return 0;
  if (logins_.count(objectId) != 0) {
    // A login is of two steps when the page asked for the user name alone:
    // the password follows on the next page.
    const bool password = std::any_of(made.begin(), made.end(), [page](const webforms::PageChange& change) {
      return change.kind == webforms::PageChange::Kind::SetValue &&
             page->Element(change.form, change.element).type == "password";
    });
    // E.g. a page asking only for the user name: doneSteps 0, step 1, no password set, so lastStep
    // 2 and the login waits. On the next page doneSteps is StepBit(1), step is 2 and the password
    // makes lastStep 2, so the login ends.
    step = doneSteps != 0 ? 2 : 1;
    lastStep = password ? step : 2;
  }
  // A page saved within five minutes of this fill may become this form's next step.
  recent_ = {objectId, std::chrono::steady_clock::now()};
  for (const QJsonValue& change : ChangesToJson(made, context.snapshot))
    context.outcome.changes.append(change);
  // A login goes on with the web form's next step, on the tab's next page or
  // the next change of this one.
  const bool sent = std::any_of(made.begin(), made.end(), [](const webforms::PageChange& change) {
    return change.kind == webforms::PageChange::Kind::Submit ||
           change.kind == webforms::PageChange::Kind::Press;
  });
  // Only a submitted or pressed fill short of the last step arms the wait; e.g. step 1 of 2 sent
  // gives pendingDone = StepBit(1) and 60 seconds to reach step 2.
  if (submit && sent && step < lastStep) {
    Tab& tab = *context.tab;
    tab.pendingObject = objectId;
    tab.pendingSubmit = true;
    tab.pendingDone = doneSteps | webforms::StepBit(step);
    tab.pendingUntil = std::chrono::steady_clock::now() + kStepWait;
    tab.pendingWatch = true;
  }
  return step;
}

bool FormtabHost::MatchesPage(int objectId, const std::string& address) {
  // An empty address never matches, so a fill never runs on a tab without a web page.
  if (address.empty()) return false;
  const std::vector<WebFormEntry> listed =
      logins_.count(objectId) != 0 ? ListLogins(address) : ListWebForms(address);
  return std::any_of(listed.begin(), listed.end(),
                     [objectId](const WebFormEntry& entry) { return entry.objectId == objectId; });
}

std::vector<WebFormEntry> FormtabHost::ListLogins(const std::string& address) {
  std::vector<WebFormEntry> list;
  const host::Library* lib = core_.Get();
  auto get = core_.Find<KwListLoginsFn>("KwListLogins");
  // Unlike ListWebForms, logins need a log-on and an address; otherwise the list is empty.
  if (lib == nullptr || get == nullptr || address.empty() || !session_.LoggedOn()) return list;
  ToolbarSession::LogOn logOn = session_.CurrentLogOn();
  host::OutString names(*lib);
  host::OutString ids(*lib);
  host::OutString addresses(*lib);
  get(names.get(), ids.get(), addresses.get(), address.c_str(), session_.databasePath().c_str(),
      logOn.userKey.c_str(), logOn.userId);
  platform::WipeString(logOn.userKey);
  const QStringList nameTokens =
      QString::fromStdString(names.str()).split(QRegularExpression("[\t\n\r]"), Qt::SkipEmptyParts);
  const QStringList idTokens = QString::fromStdString(ids.str()).split(',', Qt::SkipEmptyParts);
  const QStringList addressLines = QString::fromStdString(addresses.str()).split('\n');
  for (qsizetype i = 0; i < nameTokens.size() && i < idTokens.size() && i < addressLines.size(); ++i) {
    const int objectId = idTokens[i].toInt();
    list.push_back({objectId, nameTokens[i].toStdString()});
    // Remembered so WebFormAddress and MatchesPage treat this object as a login with this address.
    logins_[objectId] = addressLines[i].toStdString();
  }
  SortByName(list);
  return list;
}

std::string FormtabHost::WebFormAddress(int objectId) {
  // A login's address comes from the last ListLogins that listed it; other objects ask the core,
  // and get "" when it is missing.
  if (const auto login = logins_.find(objectId); login != logins_.end()) return login->second;
  const host::Library* lib = core_.Get();
  auto get = core_.Find<KwGetWebFormURLFn>("GetWebFormURL");
  if (lib == nullptr || get == nullptr) return "";
  host::OutString address(*lib);
  get(objectId, address.get(), session_.databasePath().c_str());
  return address.str();
}

std::vector<WebFormEntry> FormtabHost::ListWebForms(const std::string& address) {
  std::vector<WebFormEntry> list;
  const host::Library* lib = core_.Get();
  auto get = core_.Find<KwGetCurrentWebFormsFn>("GetCurrentWebForms");
  // Needs only the database file to exist, not a log-on, so the menus list web forms while locked.
  if (lib == nullptr || get == nullptr || !session_.DatabaseFileExists(false)) return list;
  host::OutString names(*lib);
  host::OutString ids(*lib);
  get(names.get(), ids.get(), address.c_str(), session_.databasePath().c_str());
  const QStringList nameTokens =
      QString::fromStdString(names.str()).split(QRegularExpression("[\t\n\r]"), Qt::SkipEmptyParts);
  const QStringList idTokens = QString::fromStdString(ids.str()).split(',', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < nameTokens.size() && i < idTokens.size(); ++i) {
    list.push_back({idTokens[i].toInt(), nameTokens[i].toStdString()});
  }
  SortByName(list);
  return list;
}

// The entries of the tab's page list that logins_ knows, in page list order.
std::vector<WebFormEntry> FormtabHost::LoginsOf(const Tab& tab) const {
  std::vector<WebFormEntry> logins;
  std::copy_if(tab.pageList.begin(), tab.pageList.end(), std::back_inserter(logins),
               [this](const WebFormEntry& entry) { return logins_.count(entry.objectId) != 0; });
  return logins;
}

void FormtabHost::RefreshPageList(Tab& tab) {
  // Cleared first, so a tab that left the web shows no forms and a badge of 0.
  tab.pageList.clear();
  if (tab.address.empty()) return;
  // The web forms saved from the site's pages first, then its logins.
  tab.pageList = ListWebForms(tab.address);
  // The logins follow the web forms, after each part was sorted on its own.
  for (WebFormEntry& login : ListLogins(tab.address)) tab.pageList.push_back(std::move(login));
}

void FormtabHost::RefreshAllList() {
  // Asked with no address for the web forms menu; with no database path the list is empty.
  allList_ = session_.databasePath().empty() ? std::vector<WebFormEntry>() : ListWebForms("");
}

void FormtabHost::SendMail(bool bugReport) {
  auto version = core_.Find<KwGetAppVersionFn>("GetAppVersion");
  auto send = core_.Find<KwSendEmailFn>("SendEmail");
  if (version == nullptr || send == nullptr) return;
  std::uint16_t major = 0, minor = 0, third = 0, fourth = 0;
  version(&major, &minor, &third, &fourth, "keyward");
  // E.g. 3, 1, 0 gives "3.1", and 3, 1, 207 gives "3.1 Build: 207"; the fourth part is never
  // shown.
  std::string versionText = std::to_string(major) + "." + std::to_string(minor);
  if (third != 0) versionText += " Build: " + std::to_string(third);
  const std::string subject =
      bugReport ? "Password Manager - Bug Report" : "Password Manager - Information Request";
  // Lines are broken with "\n\r" throughout the body.
  std::string body = std::string("Hello Password Manager developers,\n\rI'm using ") + kProductName +
                     " Version " + versionText;
  if (bugReport) {
    body +=
        "\n\rand would like to report a bug.\n\r\n\rThe bug description: \n\r\n\rSteps to reproduce the "
        "bug:\n\r\n\r\n\r\n\rMy operating system - " +
        OperatingSystem();
  } else {
    body += "\n\rand would like to obtain some more information about your program. ";
  }
  send(nullptr, kSupportAddress, subject.c_str(), body.c_str(), nullptr);
}

QJsonArray FormtabHost::MainMenu() {
  const bool hasDatabase = session_.DatabaseFileExists(false);
  // Lock is greyed unless a database exists and someone is logged on.
  QJsonArray menu{Item(kCmdDesktopProgram, "Zorvik Password Manager"),
                  Separator(),
                  Item(kCmdNew, "New..."),
                  Item(kCmdOpen, "Open..."),
                  Separator(),
                  Item(kCmdLock, "Lock", !hasDatabase || !session_.LoggedOn()),
                  Item(kCmdPasswordGenerator, "Password Generator...")};
  // Properties is offered only once a database path is set, even if its file is gone.
  if (!session_.databasePath().empty()) menu.append(Item(kCmdProperties, "Properties..."));
  menu.append(Submenu(
      "Help", QJsonArray{Item(kCmdHelp, "Help"), Item(kCmdToolbarHelp, "Toolbar Help"), Separator(),
                         Item(kCmdInformationRequest, "Information Request"),
                         Item(kCmdBugReport, "Bug Report"), Separator(), Item(kCmdAbout, "About...")}));
  menu.append(Separator());
  menu.append(Item(kCmdHideToolbar, "Hide Toolbar"));
  return menu;
}

QJsonArray FormtabHost::PerFormMenu(int objectId) {
  int action = kActionGoAndFill;
  const ToolbarSession::LogOn logOn = session_.CurrentLogOn();
  // The stored default is read only when someone is logged on; otherwise Go & Fill is checked.
  if (auto get = core_.Find<KwGetWebFormActionFn>("GetWebFormAction"); get != nullptr && logOn.userId != -1) {
    get(&action, objectId, logOn.userId, session_.databasePath().c_str());
  }
  // A stored code outside 1 to 7 checks Go & Fill.
  if (action < kActionGoAndLogin || action > kActionGoTo) action = kActionGoAndFill;
  QJsonArray menu;
  QJsonArray defaults;
  for (const Operation& operation : kOperations) {
    menu.append(Item(operation.command, operation.text));
    const int code = ActionOfPerFormCommand(operation.command);
    // The entry's id is the one RunCommand's Set Default branch turns back into this code.
    defaults.append(Item(kCmdSetDefaultFirst + code - 1, operation.text, false, code == action));
  }
  menu.append(Separator());
  menu.append(Submenu("Set Default Action", defaults));
  return menu;
}

QJsonObject FormtabHost::State(const Tab& tab, int formObject) {
  const bool hasDatabase = session_.DatabaseFileExists(false);
  const bool loggedOn = session_.LoggedOn();
  // A published host session shows as logged on even when this session is not.
  const char* image = loggedOn || session_.HostSessionPublished() ? "loggedOn"
                      : hasDatabase                               ? "locked"
                                                                  : "none";
  QJsonArray webForms{Item(kCmdEditWebForms, "Edit..."), Separator()};
  for (size_t i = 0; i < allList_.size(); ++i) {
    webForms.append(WebFormItem(kCmdWebFormsMenuFirst + static_cast<int>(i), allList_[i]));
  }
  const std::vector<WebFormEntry> logins = LoginsOf(tab);
  if (!logins.empty()) webForms.append(Separator());
  for (size_t i = 0; i < logins.size(); ++i) {
    const int id = kCmdWebFormsMenuFirst + static_cast<int>(allList_.size() + i);
    // Logins that would take ids past kCmdWebFormsMenuLast are left off the menu.
    if (id <= kCmdWebFormsMenuLast) webForms.append(WebFormItem(id, logins[i]));
  }
  QJsonObject fill{{"mode", "hidden"}, {"text", "Fill"}, {"items", QJsonArray()}};
  // With no database or no forms for the page the Fill button is hidden; one form shows its own
  // name, several show a menu whose ids map to page list positions.
  if (hasDatabase && tab.pageList.size() == 1) {
    fill = QJsonObject{{"mode", "single"},
                       {"text", QString::fromStdString(tab.pageList.front().name)},
                       {"object", tab.pageList.front().objectId},
                       {"items", QJsonArray()}};
  } else if (hasDatabase && tab.pageList.size() > 1) {
    QJsonArray items;
    for (size_t i = 0; i < tab.pageList.size(); ++i) {
      items.append(WebFormItem(kCmdFillMenuFirst + static_cast<int>(i), tab.pageList[i]));
    }
    fill = QJsonObject{{"mode", "menu"}, {"text", "Fill"}, {"items", items}};
  }
  QJsonObject state{{"loggedOn", loggedOn},
                    {"hasDatabase", hasDatabase},
                    {"mainImage", image},
                    {"mainMenu", MainMenu()},
                    {"webForms", webForms},
                    {"fill", fill},
                    {"badge", static_cast<int>(tab.pageList.size())}};
  // Only a request that names a web form gets its per-form menu.
  if (formObject != -1) state.insert("perForm", PerFormMenu(formObject));
  return state;
}

}  // namespace keyward::formtab
