#pragma once
// The browser part's logic: answers the extension's requests ("navigated",
// "completed", "state", "command", "opened", "closed"), one at a time, each with exactly one
// reply. The requests and replies are those of the contract between the
// extension and formtab; the commands are the band's: the main menu, Save,
// the web form lists, the Fill button and the per-form actions.
#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolbar/session.h"
#include "toolbar/snapshot.h"

namespace keyward::formtab {

// Command ids of the band.
enum Command {
  kCmdGoAndLogin = 110,
  kCmdMainButton = 111,
  kCmdLoginInNewWindow = 112,
  kCmdGoAndFill = 114,
  kCmdHelp = 115,
  kCmdFillInNewWindow = 116,
  kCmdSave = 117,
  kCmdLoginCurrentForm = 118,
  kCmdFillCurrentForm = 120,
  kCmdInformationRequest = 121,
  kCmdGoTo = 122,
  kCmdWebForms = 123,
  kCmdBugReport = 126,
  kCmdFill = 127,
  kCmdOpen = 105,
  kCmdProperties = 107,
  kCmdDesktopProgram = 109,
  kCmdPasswordGenerator = 131,
  kCmdLock = 142,
  kCmdNew = 209,
  kCmdSetDefaultFirst = 220,  // 220 to 226: default action 1 to 7
  kCmdSetDefaultLast = 226,
  kCmdFillMenuFirst = 501,  // 501 + position in the page's list
  kCmdFillMenuLast = 600,
  kCmdWebFormsMenuFirst = 601,  // 601 + position in the list of all
  kCmdWebFormsMenuLast = 800,
  kCmdToolbarHelp = 1004,
  kCmdAbout = 1005,
  kCmdHideToolbar = 1006,
  kCmdEditWebForms = 1007,
};

// A user's default action for a web form, as stored (1 to 7; any other
// code is taken for Go && Fill).
enum DefaultAction {
  kActionGoAndLogin = 1,
  kActionLoginInNewWindow = 2,
  kActionGoAndFill = 3,
  kActionFillInNewWindow = 4,
  kActionLoginCurrentForm = 5,
  kActionFillCurrentForm = 6,
  kActionGoTo = 7,
};

// A web form of a list: object id and name.
struct WebFormEntry {
  int objectId;
  std::string name;
};

class FormtabHost {
 public:
  explicit FormtabHost(ToolbarSession& session, CoreLibrary& core);
  ~FormtabHost();

  // The reply to one request ({"type":"reply","seq":n,...}).
  QJsonObject Handle(const QJsonObject& request);

 private:
  // What the band knows of one tab.
  struct Tab {
    std::string address;  // "" when the page is not on the web
    bool blank = false;   // shows nothing yet: a new tab's page or about:blank
    std::vector<WebFormEntry> pageList;
    int pendingObject = -1;  // the local pending fill
    bool pendingSubmit = false;
    // A login of several steps under way: the steps filled so far (bits as
    // the core counts them; 0 before the first) and when it gives up.
    unsigned pendingDone = 0;
    bool pendingWatch = false;  // waiting for the page to change, until pendingUntil
    std::chrono::steady_clock::time_point pendingUntil;
  };
  // The web form saved or filled last, and when: a page saved on its site
  // soon after may be its next step.
  struct Recent {
    int objectId = -1;
    std::chrono::steady_clock::time_point at;
  };
  // What a command hands back besides the state.
  struct Outcome {
    QJsonArray changes;
    std::string navigate;
    std::string openWindow;
    int window = -1;  // the waiting fill of openWindow
    bool hide = false;
  };
  // A fill waiting for the tab of a window being opened.
  struct WindowFill {
    int objectId;
    bool submit;
  };
  // The request being served: its tab and page.
  struct Context {
    Tab* tab = nullptr;
    PageSnapshot snapshot;  // its page null: no page to read or fill
    std::string title;
    bool automatic = false;  // a waiting fill, run as the page completes: nothing is said
    Outcome outcome;
  };

  void RunCompleted(Context& context);
  // The next step of a login under way, on the next page or a change of the
  // page of the same tab.
  void RunPendingStep(Context& context);
  void Save(Context& context);
  int StepTarget(const std::string& address);
  void RunCommand(int id, int formObject, Context& context);
  bool NeedsLogOn();

  // The operations of the default action codes 1 to 7.
  void RunOperation(int defaultActionCode, int objectId, const std::string& address, Context& context);
  void WebFormAction(int objectId, bool fillNow, bool submit, Context& context);
  void NewWindow(int objectId, bool submit, const std::string& address, Context& context);
  // The step filled (the core's number; 1 for a web form of one step), 0
  // when nothing was filled, -1 when nothing was tried; lastStep gets the
  // web form's last step.
  int Fill(int objectId, bool submit, Context& context, unsigned doneSteps = 0, int* lastStep = nullptr);
  // Whether the web form saved at stored may fill the page at address: never
  // from https into http; on another port when the user says so.
  bool FillAllowed(const std::string& stored, const std::string& address, const Context& context);
  // Whether a submit may send the web form's values to target: yes on the
  // web form's own site (same scheme or better, same port), else when the
  // user says so.
  bool SendAllowed(int objectId, const std::string& stored, const std::string& target);
  // Whether the web form may fill the page at address: it is one of the
  // page's web forms, as the core lists them.
  bool MatchesPage(int objectId, const std::string& address);
  std::string WebFormAddress(int objectId);
  void SendMail(bool bugReport);

  std::vector<WebFormEntry> ListWebForms(const std::string& address);
  // The login objects of the page's site (the logged-on user's, read with
  // the user's key): none before a log-on.
  std::vector<WebFormEntry> ListLogins(const std::string& address);
  void RefreshPageList(Tab& tab);
  // The logins of the tab's page list, in its order.
  std::vector<WebFormEntry> LoginsOf(const Tab& tab) const;
  void RefreshAllList();

  QJsonObject State(const Tab& tab, int formObject);
  QJsonArray MainMenu();
  QJsonArray PerFormMenu(int objectId);

  ToolbarSession& session_;
  CoreLibrary& core_;
  std::map<int, Tab> tabs_;
  std::vector<WebFormEntry> allList_;
  std::map<int, WindowFill> windowFills_;  // by the number given with openWindow
  Recent recent_;
  // The login objects listed so far, with their addresses: filled by the
  // role of a page's inputs rather than as web forms.
  std::map<int, std::string> logins_;
  int nextWindow_ = 1;
  bool welcomeAsked_ = false;
};

// Sorts a list by name, case aside, keeping the order of equal names.
void SortByName(std::vector<WebFormEntry>& list);

// A web address the band works on: http or https.
bool IsWebAddress(const std::string& address);
// A tab that shows nothing yet: no address, about:blank, a new tab's page.
bool IsBlankAddress(const std::string& address);

}  // namespace keyward::formtab
