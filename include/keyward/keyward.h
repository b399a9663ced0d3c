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

/* A backup copy of the database, as the "BackUp" settings ask: a consistent
 * copy (SQLite's online backup) into the backup folder (made when missing)
 * named "<name> <yyyy-MM-dd HH-mm-ss>.bzorvik", readable by its owner only,
 * keeping the newest "backupnumber" copies of that database. backup_path
 * gets the copy's path. 1 when made; 2 when backups are off ("backup" 0, or
 * "backupnumber" 0: no copy is made and none removed); 0 on failure
 * (reported; the database untouched, no partial copy left). */
KW_API int KwBackUpDatabase(const char* database_path, KwString* backup_path);
typedef int (*KwBackUpDatabaseFn)(const char*, KwString*);

/* Copies a backup (a whole database, checked) to new_path, a new file:
 * an existing file is never replaced. 1, or 0 on failure (reported). */
KW_API int KwRestoreBackup(const char* backup_path, const char* new_path);
typedef int (*KwRestoreBackupFn)(const char*, const char*);

#ifdef __cplusplus
}
#endif

#endif /* KEYWARD_KEYWARD_H */
