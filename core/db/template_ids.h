#pragma once
// Ids of the built-in templates.
namespace keyward {

enum BuiltinTemplate : int {
  kTemplateNote = 1,
  kTemplateLogin = 2,
  kTemplateCreditCard = 3,
  kTemplateBankAccount = 4,
  kTemplateContact = 5,
  kTemplateEmailAccount = 6,
  kTemplateWebForm = 7,
  kTemplateCellPhone = 8,
  kTemplateFtpServer = 9,
};

}  // namespace keyward
