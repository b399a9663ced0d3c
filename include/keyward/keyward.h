/*
 * The exported interface of the core library, libkeyward.so.
 *
 * Every export is a plain C function, found by name with dlsym() or by its
 * fixed ordinal with KwExportByOrdinal(). Conventions:
 *   - a string passed by value is a const char* (UTF-8 or the stored bytes;
 *     NULL reads as ""); the export copies it;
 *   - a string out or in/out is a KwString* made by KwStringNew and freed by
 *     the caller with KwStringFree; the export assigns it;
 *   - records are int arrays: rights KW_RIGHTS_COUNT ints, event log settings
 *     KW_LOG_SETTINGS_COUNT ints.
 * Programs that load and unload the library per call open it with
 * RTLD_NOW | RTLD_NODELETE: its Qt state must stay loaded.
 */
#ifndef KEYWARD_KEYWARD_H
#define KEYWARD_KEYWARD_H

#include <stddef.h>
#include <stdint.h>

/* An image list: a row of equal-size pictures (the library's
 * platform::ImageList; opaque to C). Made by the caller, or by
 * KwImageListLoad from the library's own strips. */
#ifdef __cplusplus
namespace platform {
class ImageList;
}
typedef platform::ImageList KwImageList;
#else
typedef struct KwImageList KwImageList;
#endif

/* A browser showing a page, implemented by the caller: the IWebBrowser2 of
 * the core's document interfaces (core/webforms/dom.h). */
#ifdef __cplusplus
namespace keyward {
namespace dom {
class IWebBrowser2;
}
}  // namespace keyward
typedef keyward::dom::IWebBrowser2 KwWebBrowser;
#else
typedef struct KwWebBrowser KwWebBrowser;
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KEYWARD_BUILDING_LIBRARY)
#define KW_API __attribute__((visibility("default")))
#else
#define KW_API
#endif

enum { KW_RIGHTS_COUNT = 11, KW_LOG_SETTINGS_COUNT = 13 };

/* Text crossing the interface. */
typedef struct KwString KwString;
KW_API KwString* KwStringNew(const char* text);
KW_API const char* KwStringGet(const KwString* s);
KW_API size_t KwStringLength(const KwString* s);
KW_API void KwStringSet(KwString* s, const char* text);
KW_API void KwStringFree(KwString* s);

/* The export at a fixed ordinal; NULL for 22 and for ordinals not built. */
typedef void (*KwExportFn)(void);
KW_API KwExportFn KwExportByOrdinal(int ordinal);

/* ---- The system's exports, by ordinal ---------------------------------- */

/* 1: the password generator on the "PwdGen" settings of settings_path.
 * password gets the password box's text when the dialog closes, whatever
 * the result; result 1 OK, 2 Cancel or the close box. free_standing nonzero
 * hides OK (Enter then generates). */
KW_API void RunPasswordGenerator(const char* settings_path, KwString* password, int* result,
                                 int free_standing);
typedef void (*KwRunPasswordGeneratorFn)(const char*, KwString*, int*, int);

/* 2: the save web form dialog on the browser's page: saves its forms as a
 * new web form object, or over one of the site's stored ones. Sets the
 * session; result 1 after a new object was saved, 2 otherwise. */
KW_API void RunSaveWebForm(int* result, const char* title, const char* address, const char* database_path,
                           const char* user_key, int user_id, KwWebBrowser* browser, const int* rights);
typedef void (*KwRunSaveWebFormFn)(int*, const char*, const char*, const char*, const char*, int,
                                   KwWebBrowser*, const int*);

/* 3: path of a special folder (28 settings home, 5 documents) ending in "/",
 * or "" for an unknown id. */
KW_API void GetFolderPathEx(int folder_id, KwString* path);
typedef void (*KwGetFolderPathExFn)(int, KwString*);

/* 4: logs a user on: the write test, a key the caller holds (use_given_user;
 * "NULL" is the empty key), a single user without password, else the log-on
 * dialog; then the upgrade and the rights. result 1 logged on, 0 not. */
KW_API void OpenDB(const char* database_path, KwString* user_key, int* user_id, int* result,
                   int use_given_user, int* rights);
typedef void (*KwOpenDBFn)(const char*, KwString*, int*, int*, int, int*);

/* 5: the About box: the product, the versions of the host program and the
 * toolbar read from their files, the web site and the maker's notice. The
 * argument is not used. */
KW_API void RunAboutDlg(const char* unused);
typedef void (*KwRunAboutDlgFn)(const char*);

/* 6: the database properties dialog: facts about the file, its document
 * properties and event log settings, Compact Now and Clear Log. read_only
 * nonzero only shows them. user_key is the logged-on user's key, used to
 * write parameters. result 1 OK, 2 Cancel. */
KW_API void RunDBPropertiesDlg(int* result, int read_only, const char* database_path, const char* user_key);
typedef void (*KwRunDBPropertiesDlgFn)(int*, int, const char*, const char*);

/* 7: the options sheet with the backup page alone; OK or Apply writes its
 * settings. */
KW_API void RunOptionsBackUp(void);
typedef void (*KwRunOptionsBackUpFn)(void);

/* 8: the options sheet with every page. Stores the three values as the
 * current database path, user key and user id first (the User Management
 * page edits that database's "folderper"). */
KW_API void RunOptions(const char* database_path, const char* user_key, int user_id);
typedef void (*KwRunOptionsFn)(const char*, const char*, int);

/* 9: the object editor for a contact (template 5) or web form (7) object;
 * a new one (is_new) is made in folder_id on opening and deleted again on
 * Cancel. Sets the session from the arguments; result 1 OK, 2 Cancel;
 * *object_id the editor's object; *changed 1 when a page wrote a value. */
KW_API void RunObjectWebForm(int* result, const char* database_path, const char* settings_path,
                             const char* user_key, int user_id, int folder_id, int* object_id,
                             const int* rights, int is_new, int template_id, int* changed,
                             const int* log_settings);
typedef void (*KwRunObjectWebFormFn)(int*, const char*, const char*, const char*, int, int, int*, const int*,
                                     int, int, int*, const int*);

/* 10: captures the forms of the browser's page into the web form object
 * (fill 0), or fills them from it (fill nonzero), submitting each form after
 * filling it when submit is nonzero. The path and key become the current
 * session's. */
KW_API void GetWebFormData(KwWebBrowser* browser, int object_id, int fill, const char* database_path,
                           const char* user_key, int submit);
typedef void (*KwGetWebFormDataFn)(KwWebBrowser*, int, int, const char*, const char*, int);

/* 11: appends "\t\n\r" + name to names and "," + id to ids for every web form
 * object stored for the page's site; an empty address lists them all. */
KW_API void GetCurrentWebForms(KwString* names, KwString* ids, const char* page_address,
                               const char* database_path);
typedef void (*KwGetCurrentWebFormsFn)(KwString*, KwString*, const char*, const char*);

/* 12: the stored address of a web form object ("" when none; unchanged on
 * error). */
KW_API void GetWebFormURL(int object_id, KwString* address, const char* database_path);
typedef void (*KwGetWebFormURLFn)(int, KwString*, const char*);

/* 13: the version note of a file in the library's folder, by its bare name
 * ("libkeyward.so", "keyward"): 1 and the four numbers, or 0 (the outputs
 * untouched) for a missing file, a name with a folder part, or a file
 * without a readable note. */
KW_API int GetAppVersion(uint16_t* major, uint16_t* minor, uint16_t* third, uint16_t* fourth,
                         const char* file_name);
typedef int (*KwGetAppVersionFn)(uint16_t*, uint16_t*, uint16_t*, uint16_t*, const char*);

/* 14: the help page of a context number, in the desktop's browser. */
KW_API void OpenHelpFile(int context);
typedef void (*KwOpenHelpFileFn)(int);

/* 15: the icon chooser. Offers the pictures 0 to count - 4 of images; on
 * OK, "No Icon" (when no_icon_disabled is 0) or a double click writes the
 * choice to *icon (-1: no icon) and 1 to *confirmed; otherwise *icon is left
 * as it was and *confirmed gets 0. */
KW_API void RunChooseIconDlg(int* icon, const KwImageList* images, int no_icon_disabled, int* confirmed);
typedef void (*KwRunChooseIconDlgFn)(int*, const KwImageList*, int, int*);

/* 16: the log-on dialog, always (re-authentication). */
KW_API void GetUserInfo(const char* database_path, KwString* user_key, int* user_id, int* result);
typedef void (*KwGetUserInfoFn)(const char*, KwString*, int*, int*);

/* 17: a mail composed in the user's mail program (xdg-email), to be sent
 * from there: recipient, subject, body and the files of attachments, a
 * NULL-terminated list of full paths (NULL: none). owner_window is not
 * used. Silent: without a mail program nothing happens. */
KW_API void SendEmail(void* owner_window, const char* recipient, const char* subject, const char* body,
                      const char* const* attachments);
typedef void (*KwSendEmailFn)(void*, const char*, const char*, const char*, const char* const*);

/* 18: asks for a file, confirms, overwrites it "wipecount" times and
 * deletes it. */
KW_API void WipeFile(void);
typedef void (*KwWipeFileFn)(void);

/* Wipes the file at path without asking (the caller has asked): overwritten
 * the "wipecount" times, then deleted, with a progress window when
 * show_progress is nonzero and there is a display. 1 when wiped; 0 when the
 * file is missing or the wipe failed (reported). */
KW_API int KwWipeNamedFile(const char* path, int show_progress);
typedef int (*KwWipeNamedFileFn)(const char*, int);

/* 19: the super-paste template editor on the template of an object, whose
 * fields its menus offer. result: 1 OK, 2 Cancel. The template is assigned
 * the edited text whatever the result; callers keep it only for 1. */
KW_API void RunSuperPasteDlg(int* result, KwString* template_text, int object_id, const char* database_path);
typedef void (*KwRunSuperPasteDlgFn)(int*, KwString*, int, const char*);

/* 20: renames the built-in fields from the language file beside the library
 * (1036 French, 1049 Russian; other ids do nothing). */
KW_API void UpdateFieldsName(int language_id, const char* database_path);
typedef void (*KwUpdateFieldsNameFn)(int, const char*);

/* 21: the web forms manager. Sets the session; on an operation chosen from
 * a row's menu: *code 1..7, *object_id and *address of that row; otherwise
 * -1, -1 and "". */
KW_API void RunWebFormsDlg(int* code, int* object_id, const char* database_path, const char* settings_path,
                           const char* user_key, int user_id, const int* rights, KwString* address);
typedef void (*KwRunWebFormsDlgFn)(int*, int*, const char*, const char*, const char*, int, const int*,
                                   KwString*);

/* 23: a user's default action for a web form object (1 to 7; 3 when the user
 * has none stored; unchanged on error). */
KW_API void GetWebFormAction(int* action, int object_id, int user_id, const char* database_path);
typedef void (*KwGetWebFormActionFn)(int*, int, int, const char*);

/* 24: stores that action (nothing for a user without a row). */
KW_API void SetWebFormAction(int action, int object_id, int user_id, const char* database_path);
typedef void (*KwSetWebFormActionFn)(int, int, int, const char*);

/* 25: the rights record of a user: fills the indexes its rights string
 * reaches, leaving the others as they were. */
KW_API void GetUserParamInfo(int user_id, const char* database_path, int* rights);
typedef void (*KwGetUserParamInfoFn)(int, const char*, int*);

/* 26: the secure on-screen keyboard on the text; OK assigns the composed
 * text, Cancel leaves it as it was. */
KW_API void GetSecureKeyboard(KwString* text);
typedef void (*KwGetSecureKeyboardFn)(KwString*);

/* 27: the comments editor on text; result 1 OK (text replaced), 2 Cancel. */
KW_API void RunEditCommentsDlg(int* result, KwString* text);
typedef void (*KwRunEditCommentsDlgFn)(int*, KwString*);

/* ---- Host duties (no ordinal) ------------------------------------------ */

/* The settings file the library reads and writes ("Keyward.ini" in the
 * product's folder under the settings home), for the settings_path
 * arguments of the dialog exports; "" on failure (reported). */
KW_API void KwGetSettingsFilePath(KwString* path);
typedef void (*KwGetSettingsFilePathFn)(KwString*);

/* count passwords (1 to KW_MAX_GENERATED_PASSWORDS) from the generator
 * settings in settings_path, as the generator dialog would make them, one
 * per line. count, or 0 when the settings make empty passwords (no class
 * selected, or a length of 0), or -1 on failure (reported). */
enum { KW_MAX_GENERATED_PASSWORDS = 1000 };
KW_API int KwGeneratePasswords(const char* settings_path, int count, KwString* lines);
typedef int (*KwGeneratePasswordsFn)(const char*, int, KwString*);

/* The name of a user who may log on to the database: 1 with name set; 0
 * when there is no such user (nothing reported) or the file cannot be read
 * (reported). */
KW_API int KwGetUserName(const char* database_path, int user_id, KwString* name);
typedef int (*KwGetUserNameFn)(const char*, int, KwString*);

/* Checks a password typed for a user who may log on (as the log-on dialog's
 * OK does: the destruction password, the "Wrong password" record): 1 with
 * user_key set to the user's key, 0 for a wrong password, -1 when the user
 * may not log on (nothing reported) or the file cannot be read (reported). */
KW_API int KwCheckPassword(const char* database_path, int user_id, const char* password, KwString* user_key);
typedef int (*KwCheckPasswordFn)(const char*, int, const char*, KwString*);

/* Adds an active user with the default rights; the logged-on user's id and
 * key prove the log-on (and are the database key of authentication version
 * 2). The new user id, or -1 (reported). */
KW_API int KwAddUser(const char* database_path, int logged_user_id, const char* logged_user_key,
                     const char* name, const char* password);
typedef int (*KwAddUserFn)(const char*, int, const char*, const char*, const char*);

/* Changes a user's password after confirming the current one, in one
 * transaction (version 1: re-encrypts every value under the old key).
 * 1, or 0 (reported). */
KW_API int KwChangePassword(const char* database_path, int user_id, const char* current_password,
                            const char* new_password);
typedef int (*KwChangePasswordFn)(const char*, int, const char*, const char*);

/* Moves a database of authentication version 1 or 2 to version 3 (a random
 * database key, every value sealed with authentication, a wrap of the key
 * per user under an Argon2id key of their password), in one transaction.
 * Every user who may log on is given with their password. 1, or 0
 * (reported; nothing changed). */
KW_API int KwUpgradeEncryption(const char* database_path, int count, const int* user_ids,
                               const char* const* passwords);
typedef int (*KwUpgradeEncryptionFn)(const char*, int, const int*, const char* const*);

/* A backup copy before a change that cannot be undone: into the backup
 * folder as KwBackUpDatabase, also when backups are off (then removing no
 * older copy). 1 with the copy's path, or 0 (reported). */
KW_API int KwBackUpBeforeChange(const char* database_path, KwString* backup_path);
typedef int (*KwBackUpBeforeChangeFn)(const char*, KwString*);

/* Whether a user logs on with a password: 1 yes, 0 with the empty password,
 * -1 (reported) when it cannot be told. */
KW_API int KwUserHasPassword(const char* database_path, int user_id);
typedef int (*KwUserHasPasswordFn)(const char*, int);

/* The authentication version of a database (1, 2 or 3), and the users who
 * may log on as lines "ID\tNAME"; 0 (reported) when it cannot be read. */
KW_API int KwGetAuthVersion(const char* database_path, KwString* log_on_users);
typedef int (*KwGetAuthVersionFn)(const char*, KwString*);

/* The library's own image strips by resource name: "BitmapAccountsIco"
 * (object icons, 196), "BitmapUsersIco" (user pictures),
 * "BitmapStructureIco" (folder pictures); NULL for another name. Free with
 * KwImageListFree. */
KW_API KwImageList* KwImageListLoad(const char* name);
typedef KwImageList* (*KwImageListLoadFn)(const char*);
/* Number of pictures; 0 for NULL. */
KW_API int KwImageListCount(const KwImageList* images);
typedef int (*KwImageListCountFn)(const KwImageList*);
KW_API void KwImageListFree(KwImageList* images);
typedef void (*KwImageListFreeFn)(KwImageList*);

/* The text of the library's string resource id, as its own messages show
 * it ("" for an id it lacks): hosts show the library's wording. */
KW_API void KwLoadString(int id, KwString* text);
typedef void (*KwLoadStringFn)(int, KwString*);

/* The database's event log switches (KW_LOG_SETTINGS_COUNT ints). 1. */
KW_API int KwGetLogSettings(const char* database_path, int* log_settings);
typedef int (*KwGetLogSettingsFn)(const char*, int*);

/* The template of an object (its template marker), or -1. */
KW_API int KwGetObjectTemplate(const char* database_path, int object_id);
typedef int (*KwGetObjectTemplateFn)(const char*, int);

/* Number of visible folders / of objects; -1 on error (reported). */
KW_API int KwCountFolders(const char* database_path);
typedef int (*KwCountFoldersFn)(const char*);
KW_API int KwCountObjects(const char* database_path);
typedef int (*KwCountObjectsFn)(const char*);

/* How many errors the library reported (in a message box, or on stderr
 * without a display) since the last call; the count starts again at 0.
 * A failed event-log record is a warning and is not counted. Hosts use it
 * to tell whether a command's own work failed. */
KW_API int KwTakeReportedErrors(void);
typedef int (*KwTakeReportedErrorsFn)(void);

/* The database parameters stored under the built-in data key, one line
 * "name<TAB>value" each, in name order; backslash, tab and line feed in
 * values are written \\, \t and \n. The destruction password is never
 * shown: its line reads "(set)" or is empty. 1, or 0 on error (reported). */
KW_API int KwListDatabaseParams(const char* database_path, KwString* lines);
typedef int (*KwListDatabaseParamsFn)(const char*, KwString*);

/* Stamps a database file just made from the empty database image with the
 * time it was made: its "created" parameter becomes now. 1, or 0 on error
 * (reported). */
KW_API int KwStampDatabaseCreated(const char* database_path);
typedef int (*KwStampDatabaseCreatedFn)(const char*);

/* Saves the page of an HTML file, shown at address, as a new web form object
 * named name in the folder, readable by every user. The new object id, or
 * -1 on failure (reported); a failure leaves nothing behind. */
KW_API int KwSaveWebFormPage(const char* database_path, const char* user_key, int user_id,
                             const char* html_file, const char* name, const char* address, int folder_id);
typedef int (*KwSaveWebFormPageFn)(const char*, const char*, int, const char*, const char*, const char*, int);

/* Captures the page of an HTML file, now shown at address, into an existing
 * web form object. 1, or 0 on failure (reported; nothing changed). */
KW_API int KwOverwriteWebFormPage(const char* database_path, const char* user_key, int user_id,
                                  const char* html_file, int object_id, const char* address);
typedef int (*KwOverwriteWebFormPageFn)(const char*, const char*, int, const char*, int, const char*);

/* The web form objects stored for a page address ("" lists all), one line
 * "id<TAB>name" each, in the order the toolbar lists them; backslash, tab and
 * line feed in names are written \\, \t and \n. 1, or 0 on error (reported). */
KW_API int KwListWebForms(const char* database_path, const char* address, KwString* lines);
typedef int (*KwListWebFormsFn)(const char*, const char*, KwString*);

/* The fields of an object, one line "name<TAB>value" each in field id
 * order; backslash, tab and line feed are written \\, \t and \n. Secret
 * values (fields of type "password", such as the password inputs captured
 * from web forms, and the built-in PIN, code and password fields) read
 * "********" unless reveal is nonzero. 1, or 0 for an object without fields
 * or on error (reported). */
KW_API int KwListObjectFields(const char* database_path, const char* user_key, int object_id, int reveal,
                              KwString* lines);
typedef int (*KwListObjectFieldsFn)(const char*, const char*, int, int, KwString*);

/* The one-time code (TOTP, RFC 6238) of the object's first field of type
 * "totp", whose value is an "otpauth://totp/..." address or a Base32
 * secret, at unix_time (0: now), and the seconds it holds from then. 1, or
 * 0 for an object without such a field, a secret that cannot be used, or
 * an error (each reported). */
KW_API int KwObjectOneTimeCode(const char* database_path, const char* user_key, int object_id,
                               long long unix_time, KwString* code, int* seconds_left);
typedef int (*KwObjectOneTimeCodeFn)(const char*, const char*, int, long long, KwString*, int*);

/* Fills the step of a web form of several steps that the browser's page
 * shows, among the steps not set in done_steps (bit 1 << step): the step
 * whose fields are on the page and visible, by name and type, else by the
 * role of a lone user name or password input, or the one-time code of the
 * web form's "totp" field into the page's code input (the step after the
 * last). With done_steps 0 and no step found, step 1 is filled as
 * GetWebFormData fills. step_filled gets the step filled (0: none, and
 * nothing is submitted), last_step the web form's last step. Asks before
 * filling a page of another site. 1 when filled (or nothing to fill), 2 when
 * the page is on another site and was left alone, 0 without a page. */
KW_API int KwFillWebFormStep(KwWebBrowser* browser, int object_id, const char* database_path,
                             const char* user_key, int submit, unsigned done_steps, int* step_filled,
                             int* last_step);
typedef int (*KwFillWebFormStepFn)(KwWebBrowser*, int, const char*, const char*, int, unsigned, int*, int*);

/* RunSaveWebForm offering the page as the next step of the web form
 * step_target (-1: none) when the page shows none of its steps' fields;
 * result 3 when it was added as a step. */
KW_API void KwRunSaveWebFormStep(int* result, const char* title, const char* address,
                                 const char* database_path, const char* user_key, int user_id,
                                 KwWebBrowser* browser, const int* rights, int step_target);
typedef void (*KwRunSaveWebFormStepFn)(int*, const char*, const char*, const char*, const char*, int,
                                       KwWebBrowser*, const int*, int);

/* Stores secret (an "otpauth://totp/..." address or a Base32 secret) as the
 * object's one-time code secret: into its first "totp" field, else into a
 * new custom field "One-time code" of that type. The secret is checked
 * first; one that cannot be used is said and nothing is stored. Needs the
 * edit right (rights as OpenDB gives them). 1 stored, 0 not (reported). */
KW_API int KwSetObjectOneTimeCode(const char* database_path, const char* user_key, int user_id,
                                  const int* rights, int object_id, const char* secret);
typedef int (*KwSetObjectOneTimeCodeFn)(const char*, const char*, int, const int*, int, const char*);

/* The same code for a window that shows the selected object's code, which
 * reports nothing but database errors: 1 with the code and its seconds; 2
 * for an object without a "totp" field (code ""); 3 when its secret cannot
 * be used (code gets the reason, never the secret); 0 on a database error
 * (reported). */
KW_API int KwFindObjectOneTimeCode(const char* database_path, const char* user_key, int object_id,
                                   long long unix_time, KwString* code, int* seconds_left);
typedef int (*KwFindObjectOneTimeCodeFn)(const char*, const char*, int, long long, KwString*, int*);

/* The login objects (template 2) in the folders user_id sees whose address
 * is on the page's site (the rule of GetCurrentWebForms): "\t\n\r" + name
 * appended to names and "," + id to ids, in object order. address gets the
 * address of each, "\n"-ended, in the same order. */
KW_API void KwListLogins(KwString* names, KwString* ids, KwString* addresses, const char* page_address,
                         const char* database_path, const char* user_key, int user_id);
typedef void (*KwListLoginsFn)(KwString*, KwString*, KwString*, const char*, const char*, const char*, int);

/* Fills a login object into the browser's page by the role of its inputs:
 * its user name into the visible text or e-mail input just before the first
 * visible password input (or into the page's one such input when it has no
 * password input), its password into every visible password input; the
 * forms filled are submitted when submit is nonzero. Asks before filling a
 * page of another site. 1 when filled (or nothing to fill), 2 when the page
 * is on another site and was left alone, 0 without a page. */
KW_API int KwFillLogin(KwWebBrowser* browser, int object_id, const char* database_path, const char* user_key,
                       int submit);
typedef int (*KwFillLoginFn)(KwWebBrowser*, int, const char*, const char*, int);

/* Imports the logins of another program's export file: a Chromium or
 * Firefox CSV export, the grouped CSV (Group,Title,Username,Password,URL,
 * Notes,TOTP,...) or the unencrypted JSON vault export (folders[], items[]).
 * format is "chromium", "firefox", "grouped-csv" or "vault-json", or "" to
 * recognise it from the header or the JSON's shape. Each login becomes an
 * object of the login template in the folder folder_name (made under the
 * root when missing; "" for the root), or in folders below it after the
 * login's own group or folder. A login with the same address host, user
 * name and password as one already there or an earlier one is skipped. All
 * in one transaction. Needs the create right. 1 when the import ran, with
 * report "imported N\nduplicates M\nformat F\n" and a "line L: reason\n"
 * ("item L" for JSON) for each record left out; 0 when nothing was imported
 * (an unknown, empty or unreadable file: report says why; no right or a
 * database error: reported). Secrets never reach the report. */
KW_API int KwImportLogins(const char* database_path, const char* user_key, int user_id, const int* rights,
                          const char* export_file, const char* format, const char* folder_name,
                          KwString* report);
typedef int (*KwImportLoginsFn)(const char*, const char*, int, const int*, const char*, const char*,
                                const char*, KwString*);

/* What KwImportLogins would bring from export_file (format as there),
 * without touching a database and without any password: report gets
 * "format F\nlogins N\n", a "login\tNAME\tUSER\tADDRESS\tFOLDER\tP\n"
 * line for each of the first max_rows logins (FOLDER "A/B" below the import
 * folder; P 1 with a password, 0 without; backslash, tab and line feed in
 * values written \\, \t and \n), and the records left out as
 * KwImportLogins lists them. 1 when the file is a known export; 0 when not
 * (report says why). */
KW_API int KwPreviewLogins(const char* export_file, const char* format, int max_rows, KwString* report);
typedef int (*KwPreviewLoginsFn)(const char*, const char*, int, KwString*);

/* Writes every login object outside the recycle bin to out_file, a new file
 * (never one that exists) readable by its owner only, as the grouped CSV
 * (Group,Title,Username,Password,URL,Notes,TOTP; "Root/A/B" for folder B in
 * A) that KwImportLogins reads: every password in the clear. Only for a user
 * with a view of every folder. 1 with report "exported N\n"; 0 when refused
 * or the file cannot be made (report says why) or on a database error
 * (reported). */
KW_API int KwExportLogins(const char* database_path, const char* user_key, int user_id, const char* out_file,
                          KwString* report);
typedef int (*KwExportLoginsFn)(const char*, const char*, int, const char*, KwString*);

/* The password health report on the objects the user sees outside the
 * recycle bin, as of now (seconds since 1970, UTC; 0 for the current time):
 * which passwords are weak (below 60 bit as the generator measures), used by
 * several objects, unchanged for a year, expired or expiring within 30 days.
 * report: "checked<TAB>N" (objects with a password), then one line per object
 * in a class: "object_id<TAB>folder_id<TAB>classes<TAB>bits<TAB>modified<TAB>
 * expiry<TAB>name<TAB>folder name", classes as "weak,reused,old,expired,
 * expiring" names joined by ",", dates "yyyy-mm-dd" (UTC) or "", texts
 * escaped (\\, \t, \n). No password is ever in it. 1; 0 on a database
 * error (reported). */
KW_API int KwReadPasswordReport(const char* database_path, const char* user_key, int user_id, long long now,
                                KwString* report);
typedef int (*KwReadPasswordReportFn)(const char*, const char*, int, long long, KwString*);

/* The save web form dialog on the page of an HTML file shown at address:
 * 1 after a new object was saved, 2 otherwise, 0 when the file cannot be
 * read (reported). */
KW_API int KwRunSaveWebFormPage(const char* database_path, const char* user_key, int user_id,
                                const int* rights, const char* html_file, const char* address,
                                const char* title);
typedef int (*KwRunSaveWebFormPageFn)(const char*, const char*, int, const int*, const char*, const char*,
                                      const char*);

/* Fills the page of an HTML file, shown at page_address, from a web form
 * object and writes it, with the values filled in, to out_file; with submit
 * nonzero every form is submitted after filling, and submitted gets the
 * 0-based indexes of the forms submitted, comma-separated ("" for none),
 * followed by "button N" when the fields outside the forms were submitted
 * by pressing the page's button N (0-based among the listed elements outside
 * the forms).
 * A page whose host does not match the web form's stored address (same host
 * or a server of the same domain, as KwListWebForms matches them) is left
 * alone unless any_site is nonzero. 1 when filled; 2 when the page is on
 * another site (reported, nothing written); 0 when a file cannot be read or
 * written (reported). */
KW_API int KwFillWebFormPage(const char* database_path, const char* user_key, int object_id,
                             const char* html_file, const char* page_address, const char* out_file,
                             int submit, int any_site, KwString* submitted);
typedef int (*KwFillWebFormPageFn)(const char*, const char*, int, const char*, const char*, const char*, int,
                                   int, KwString*);

/* The files stored inside the database for an object, one line
 * "file_id<TAB>name<TAB>size text<TAB>local date" each; backslash, tab and
 * line feed in names are written \\, \t and \n. 1, or 0 on error (reported). */
KW_API int KwListObjectFiles(const char* database_path, const char* user_key, int object_id, KwString* lines);
typedef int (*KwListObjectFilesFn)(const char*, const char*, int, KwString*);

/* Stores a file inside the database for an object. The new file id, or -1
 * on failure (reported; nothing stored). Needs the edit right of rights. */
KW_API int KwPutObjectFile(const char* database_path, const char* user_key, const int* rights, int object_id,
                           const char* path);
typedef int (*KwPutObjectFileFn)(const char*, const char*, const int*, int, const char*);

/* Writes a stored file into folder under its stored name, whole or not at
 * all; target gets the file's path there. An existing file is replaced only
 * with replace nonzero. 1 when written; 2 when the file exists and replace
 * is 0 (nothing written, not reported); 0 on failure (reported). */
KW_API int KwGetObjectFile(const char* database_path, const char* user_key, int file_id, const char* folder,
                           int replace, KwString* target);
typedef int (*KwGetObjectFileFn)(const char*, const char*, int, const char*, int, KwString*);

/* ---- Search ------------------------------------------------------------ */

/* Objects of the folders the user sees (visible, with a view row for the
 * user) whose name or any non-secret field value contains text,
 * case-insensitively (Unicode case folding), at most max_rows lines
 * "object_id<TAB>folder_id<TAB>template_id<TAB>icon<TAB>name<TAB>folder
 * name<TAB>matched field name<TAB>matched value" ordered by name; backslash,
 * tab and line feed in texts are written \\, \t and \n. The matched field
 * is the name when the name matches, else the lowest field id that does.
 * Secret values (as KwListObjectFields masks them) never match, nor the
 * fields the library fills in itself (template, creation and change dates
 * and users) nor the toolbar, autologin and super-paste fields. An empty
 * text finds nothing. Decrypted values (never secrets) are kept in the
 * library between calls, by their stored form, until KwForgetSearchCache,
 * another file or key, or the file no longer holds them. 1, or 0 on error
 * (reported; lines unchanged). */
KW_API int KwSearchObjects(const char* database_path, const char* user_key, int user_id, const char* text,
                           int max_rows, KwString* lines);
typedef int (*KwSearchObjectsFn)(const char*, const char*, int, const char*, int, KwString*);

/* Wipes the decrypted values the search keeps (on closing or locking). */
KW_API void KwForgetSearchCache(void);
typedef void (*KwForgetSearchCacheFn)(void);

/* Forgets what the library keeps of a session between calls, on Lock and
 * on closing a database: the user key, user and rights of the last call
 * (wiped), the decrypted values of the search, and the connection kept for
 * the browser's reads. */
KW_API void KwForgetSession(void);
typedef void (*KwForgetSessionFn)(void);

/* Puts text at the front of the user's search history (under the user key;
 * a text already there moves to the front); the history keeps the newest 20
 * per user. An empty text is not stored. 1, or 0 on error (reported). */
KW_API int KwAddSearchHistory(const char* database_path, const char* user_key, int user_id, const char* text);
typedef int (*KwAddSearchHistoryFn)(const char*, const char*, int, const char*);

/* The user's search history, newest first, one text per line (written as
 * above). 1, or 0 on error (reported). */
KW_API int KwListSearchHistory(const char* database_path, const char* user_key, int user_id, KwString* lines);
typedef int (*KwListSearchHistoryFn)(const char*, const char*, int, KwString*);

/* ---- The desktop program's browsing (no ordinal) ------------------------ */
/* Lines: one record per line ending "\n", fields separated by TAB, text
 * fields escaped (\\, \t, \n), numbers in decimal. Rights: index 1 edit
 * (rename and move folders, move objects), 2 create (new folders, copies of
 * objects), 3 delete; a refused right returns 3 (-3 for KwAddFolder and
 * KwDuplicateObject) with nothing written and nothing reported. Other
 * failures are reported. */

/* The user's folder tree in display order (a parent before its children,
 * siblings by sorte then id), one line each:
 * "folder_id<TAB>parent_id<TAB>depth<TAB>name<TAB>icon_open<TAB>icon_close<TAB>expand<TAB>no_move<TAB>type".
 * Visible folders with a view row for the user; one whose parent is missing
 * or hidden, or that stands in a parent loop, is shown at the top (parent
 * 0, depth 0) and counted in *detached. Names are read with the user key
 * (a file with a database key seals them under it). 1, or 0 on error. */
KW_API int KwListFolders(const char* database_path, const char* user_key, int user_id, KwString* lines,
                         int* detached);
typedef int (*KwListFoldersFn)(const char*, const char*, int, KwString*, int*);

/* A new folder last under parent_id, seen by the author alone when
 * "folderper" is 1, else by every user. Its id, -1 on error, -3 without
 * the create right. */
KW_API int KwAddFolder(const char* database_path, const char* user_key, int user_id, const int* rights,
                       int parent_id, const char* name);
typedef int (*KwAddFolderFn)(const char*, const char*, int, const int*, int, const char*);

/* 1, 0 on error, 3 without the edit right. */
KW_API int KwRenameFolder(const char* database_path, const char* user_key, int user_id, const int* rights,
                          int folder_id, const char* name);
typedef int (*KwRenameFolderFn)(const char*, const char*, int, const int*, int, const char*);

/* Deletes the folder, its subfolders and their objects (one event each);
 * with "recyclebin" 1 the objects go to the recycle bin (made on first use)
 * unless the folder is in it. 1, 0 on error, 2 refused (the root, the
 * recycle bin; reported), 3 without the delete right. */
KW_API int KwDeleteFolder(const char* database_path, const char* user_key, int user_id, const int* rights,
                          int folder_id);
typedef int (*KwDeleteFolderFn)(const char*, const char*, int, const int*, int);

/* Moves the folder last under new_parent_id. 1, 0 on error, 2 refused (the
 * root, no_move, a parent at or below the folder; reported), 3 without the
 * edit right. */
KW_API int KwMoveFolder(const char* database_path, int user_id, const int* rights, int folder_id,
                        int new_parent_id);
typedef int (*KwMoveFolderFn)(const char*, int, const int*, int, int);

/* Remembers whether the folder shows open. 1, or 0 on error. */
KW_API int KwSetFolderExpanded(const char* database_path, int user_id, int folder_id, int expanded);
typedef int (*KwSetFolderExpandedFn)(const char*, int, int, int);

/* The folder's visible list columns in order, one line each:
 * "field_id<TAB>caption<TAB>width<TAB>align<TAB>sorted<TAB>asc"; field 1
 * alone (width 200) when it has none. 1, or 0 on error. */
KW_API int KwListFolderColumns(const char* database_path, int user_id, int folder_id, KwString* lines);
typedef int (*KwListFolderColumnsFn)(const char*, int, int, KwString*);

/* Remember a column's width, and the folder's sort column and direction.
 * 1, or 0 on error. */
KW_API int KwSetColumnWidth(const char* database_path, int user_id, int folder_id, int field_id, int width);
typedef int (*KwSetColumnWidthFn)(const char*, int, int, int, int);
KW_API int KwSetFolderSort(const char* database_path, int user_id, int folder_id, int field_id,
                           int ascending);
typedef int (*KwSetFolderSortFn)(const char*, int, int, int, int);

/* The folder's objects in id order, one line each:
 * "object_id<TAB>template_id<TAB>icon<TAB>row_color<TAB>font_color<TAB>bookmark<TAB>v1<TAB>v2..."
 * with the values of KwListFolderColumns's columns (secrets "********",
 * dates local "yyyy-MM-dd HH:mm"); bookmark -1 for none. 1, or 0. */
KW_API int KwListFolderObjects(const char* database_path, const char* user_key, int user_id, int folder_id,
                               KwString* lines);
typedef int (*KwListFolderObjectsFn)(const char*, const char*, int, int, KwString*);

/* The folder's objects in id order, or with folder_id 0 those of every
 * visible folder with a view row for the user but the recycle bin and the
 * folders in it, one line each:
 * "object_id<TAB>folder_id<TAB>folder_name<TAB>template_id<TAB>icon<TAB>row_color<TAB>font_color<TAB>
 * bookmark<TAB>name<TAB>user_name<TAB>address<TAB>modified"; the user name
 * and address of logins alone (else ""), modified local "yyyy-MM-dd HH:mm".
 * No secret is listed. 1, or 0 on error. */
KW_API int KwListObjectSummaries(const char* database_path, const char* user_key, int user_id, int folder_id,
                                 KwString* lines);
typedef int (*KwListObjectSummariesFn)(const char*, const char*, int, int, KwString*);

/* Moves count objects into the folder (modified stamp, one "Object moved"
 * event each). 1, 0 on error (a folder or object the user does not see is
 * refused as missing; reported, nothing moved), 3 without the edit right. */
KW_API int KwMoveObjects(const char* database_path, const char* user_key, int user_id, const int* rights,
                         const int* object_ids, int count, int folder_id);
typedef int (*KwMoveObjectsFn)(const char*, const char*, int, const int*, const int*, int, int);

/* A copy of the object in its folder: every field value (custom fields
 * too), attached file and web form setting copied as stored, the name with
 * " (copy)" appended, created and changed by user_id now (one "New object"
 * event). The copy's id, -1 on error (an object the user does not see
 * counts as missing; reported), -3 without the create right. */
KW_API int KwDuplicateObject(const char* database_path, const char* user_key, int user_id, const int* rights,
                             int object_id);
typedef int (*KwDuplicateObjectFn)(const char*, const char*, int, const int*, int);

/* Deletes count objects (one event each), or with "recyclebin" 1 moves
 * those outside the recycle bin into it. 1, 0 on error, 3 without the
 * delete right. */
KW_API int KwDeleteObjects(const char* database_path, const char* user_key, int user_id, const int* rights,
                           const int* object_ids, int count);
typedef int (*KwDeleteObjectsFn)(const char*, const char*, int, const int*, const int*, int);

/* The enabled templates, "template_id<TAB>name<TAB>icon" in id order. 1, or 0. */
KW_API int KwListTemplates(const char* database_path, KwString* lines);
typedef int (*KwListTemplatesFn)(const char*, KwString*);

/* A value to copy: kind 1 user name, 2 password, 3 address. 1 found, 2 the
 * object has none (value ""), 0 on error. */
KW_API int KwGetObjectCopyValue(const char* database_path, const char* user_key, int object_id, int kind,
                                KwString* value);
typedef int (*KwGetObjectCopyValueFn)(const char*, const char*, int, int, KwString*);

/* A value of the library's settings file: 1 when the key exists, 2 when it
 * is missing (value ""), 0 on error. */
KW_API int KwReadSetting(const char* section, const char* key, KwString* value);
typedef int (*KwReadSettingFn)(const char*, const char*, KwString*);
/* Writes it (the file made on first write, mode 0600). 1, or 0. */
KW_API int KwWriteSetting(const char* section, const char* key, const char* value);
typedef int (*KwWriteSettingFn)(const char*, const char*, const char*);

/* Opens a web address as the options choose ("brwmode", "brwpath"). 1
 * started, 0 not. */
KW_API int KwOpenAddress(const char* address);
typedef int (*KwOpenAddressFn)(const char*);
/* A backup copy of the database, as the "BackUp" settings ask: a consistent
 * copy (SQLite's online backup) into the backup folder (made when missing)
 * named "<name> <yyyy-MM-dd HH-mm-ss>.bzorvik", readable by its owner only,
 * keeping the newest "backupnumber" copies of that database. backup_path
 * gets the copy's path. 1 when made; 2 when backups are off ("backup" 0, or
 * "backupnumber" 0: no copy is made and none removed); 0 on failure
 * (reported; the database untouched, no partial copy left). */
KW_API int KwBackUpDatabase(const char* database_path, KwString* backup_path);
typedef int (*KwBackUpDatabaseFn)(const char*, KwString*);

/* The backup folder of the "BackUp" settings ("path", or the default
 * folder when it is empty) and the backup copies of database_path kept
 * there, newest first: one full path a line (backslash, tab and line feed
 * written \\, \t and \n); none for an empty database_path or a folder
 * not made yet. 1, or 0 on error (reported; both emptied). */
KW_API int KwListBackupCopies(const char* database_path, KwString* backup_folder, KwString* copies);
typedef int (*KwListBackupCopiesFn)(const char*, KwString*, KwString*);

/* Copies a backup (a whole database, checked) to new_path, a new file:
 * an existing file is never replaced. 1, or 0 on failure (reported). */
KW_API int KwRestoreBackup(const char* backup_path, const char* new_path);
typedef int (*KwRestoreBackupFn)(const char*, const char*);

/* ---- The desktop program's secret service (no ordinal) ------------------ */
/* Items other programs keep through the desktop's secret service are the
 * objects of one folder: the name is the item's label, the password its
 * secret, the custom fields that hold no secret its lookup attributes.
 * Rights: 1 edit, 2 create, 3 delete as for the browsing exports; a refused
 * right returns 3 (-3 for KwFindSecretFolder) with nothing written and
 * nothing reported. An object that is not in the folder returns 2, not
 * reported. Database errors are reported. */

/* The folder of that name right under the root that the user sees; with
 * make nonzero one is made there when missing. Its id; 0 when missing and
 * not made; -3 when making it needs the create right; -1 on error. */
KW_API int KwFindSecretFolder(const char* database_path, const char* user_key, int user_id, const int* rights,
                              const char* name, int make);
typedef int (*KwFindSecretFolderFn)(const char*, const char*, int, const int*, const char*, int);

/* The folder's items in id order, one line each:
 * "object_id<TAB>created<TAB>modified<TAB>label<TAB>name<TAB>value..." with
 * dates as seconds since 1970 (0: none) and the attributes sorted by name;
 * texts escaped (\\, \t, \n). No secret is listed. 1, or 0 on error. */
KW_API int KwListSecretItems(const char* database_path, const char* user_key, int user_id, int folder_id,
                             KwString* lines);
typedef int (*KwListSecretItemsFn)(const char*, const char*, int, int, KwString*);

/* A new item (a login) in the folder with the label, the attribute_count
 * attributes names[i] = values[i] and the secret; with replace nonzero the
 * item of exactly these attributes is written over instead when there is
 * one. 1 made, 2 replaced (object_id gets the item), 3 without the create
 * right (the edit right, to replace), 0 on error. */
KW_API int KwStoreSecretItem(const char* database_path, const char* user_key, int user_id, const int* rights,
                             int folder_id, const char* label, int attribute_count, const char* const* names,
                             const char* const* values, const char* secret, int replace, int* object_id);
typedef int (*KwStoreSecretItemFn)(const char*, const char*, int, const int*, int, const char*, int,
                                   const char* const*, const char* const*, const char*, int, int*);

/* Changes an item of the folder: the label unless it is NULL, the
 * attributes (all of them) unless attribute_count is below 0, the secret
 * unless it is NULL. 1, 2 no such item, 3 without the edit right, 0 on
 * error. */
KW_API int KwChangeSecretItem(const char* database_path, const char* user_key, int user_id, const int* rights,
                              int folder_id, int object_id, const char* label, int attribute_count,
                              const char* const* names, const char* const* values, const char* secret);
typedef int (*KwChangeSecretItemFn)(const char*, const char*, int, const int*, int, int, const char*, int,
                                    const char* const*, const char* const*, const char*);

/* The secret of an item of the folder, handed to the program named client:
 * recorded in the event log ("Secret handed out", switched with opening
 * objects) when the database's log is on. 1, 2 no such item, 0 on error. */
KW_API int KwReadSecretItemSecret(const char* database_path, const char* user_key, int user_id, int folder_id,
                                  int object_id, const char* client, KwString* secret);
typedef int (*KwReadSecretItemSecretFn)(const char*, const char*, int, int, int, const char*, KwString*);

#ifdef __cplusplus
}
#endif

#endif /* KEYWARD_KEYWARD_H */
