#include "core/frame/app.h"

#include <QCoreApplication>

#include "core/frame/constants.h"
#include "core/frame/export_guard.h"
#include "core/frame/library.h"
#include "platform/gui/application.h"

CPasswordManagerDLLApp& CPasswordManagerDLLApp::Instance() {
  static CPasswordManagerDLLApp* app = new CPasswordManagerDLLApp;
  return *app;
}

CPasswordManagerDLLApp::CPasswordManagerDLLApp()
    : helpFilePath_(keyward::LibraryFolder() + keyward::kHelpFileName) {
  QCoreApplication::setOrganizationName(keyward::kRegistryOrganisation);
  QCoreApplication::setApplicationName(keyward::kProductName);
  platform::InstallQtMessageBoxes();
}

namespace keyward {
void EnsureLibraryApp() { CPasswordManagerDLLApp::Instance(); }
}  // namespace keyward

bool CPasswordManagerDLLApp::EnsureGui() { return platform::EnsureGuiApplication(); }
