#pragma once
// Ids of the built-in fields the code refers to (rows 1 to 150 of the
// field table; custom fields get later ids).
namespace keyward {

enum BuiltinField : int {
  kFieldSubject = 1,         // the object's name (data key)
  kFieldTemplateMarker = 2,  // the template id as decimal text (data key)
  kFieldCreated = 3,         // date, UTC
  kFieldAuthor = 4,          // id of the user who made the object
  kFieldModified = 5,        // date, UTC
  kFieldModifiedBy = 6,      // id of the user who changed it last
  kFieldComments = 7,
  kFieldExpiry = 8,  // date, UTC
  kFieldUserName = 9,
  kFieldPassword = 10,
  kFieldUrl = 11,
  kFieldUrl2 = 12,
  kFieldTitle = 13,  // a contact's title ("Dr.", "Mrs." ...)
  kFieldLastName = 14,
  kFieldFirstName = 15,
  kFieldMiddleName = 16,
  kFieldNickname = 17,
  kFieldAnniversary = 33,  // date, UTC
  kFieldBirthday = 34,     // date, UTC
  kFieldGender = 36,
  kFieldPersonalHomePage = 56,
  kFieldContactUserId = 89,    // a contact's "User ID (default)"
  kFieldContactPassword = 90,  // a contact's "Password (default)"
  kFieldShowOnToolbar = 98,
  kFieldAutologin = 99,
  kFieldWebFormUrl = 100,  // a web form's page address (data key)
  kFieldSuperPaste = 101,  // the object's super-paste template
  kLastBuiltinField = 150,
};

}  // namespace keyward
