/*
 * Builds the library's one application object on first use. It records the help file path beside
 * the library, names the organisation and application for Qt settings, and installs Qt message
 * boxes. GUI startup is left to the platform layer.
 */
#include "core/frame/app.h"

#include <QCoreApplication>

#include "core/frame/constants.h"
#include "core/frame/export_guard.h"
#include "core/frame/library.h"
#include "platform/gui/application.h"

namespace keyward {

CPasswordManagerDLLApp& CPasswordManagerDLLApp::Instance() {
  // The object is made with new and never deleted, so no destructor runs at process exit.
  static CPasswordManagerDLLApp* app = new CPasswordManagerDLLApp;
  return *app;
}

CPasswordManagerDLLApp::CPasswordManagerDLLApp() : helpFilePath_(LibraryFolder() + kHelpFileName) {
  QCoreApplication::setOrganizationName(kRegistryOrganisation);
  QCoreApplication::setApplicationName(kProductName);
  platform::InstallQtMessageBoxes();
}

void EnsureLibraryApp() { CPasswordManagerDLLApp::Instance(); }

bool CPasswordManagerDLLApp::EnsureGui() { return platform::EnsureGuiApplication(); }

}  // namespace keyward
