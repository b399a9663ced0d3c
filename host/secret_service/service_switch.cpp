/*
 * Starts and stops the secret service to match the "secretservice" option, which is read again
 * each time the window's options sheet closes.
 */
#include "host/secret_service/service_switch.h"

#include <QStatusBar>

#include "host/secret_service/service.h"
#include "host/window/main_window.h"
#include "host/window/settings.h"
#include "host/window/view_support.h"

namespace host::secrets {

ServiceSwitch::ServiceSwitch(const Library& lib, MainWindow& window, const QDBusConnection& bus,
                             QObject* parent)
    : QObject(parent), lib_(lib), window_(window), bus_(bus) {
  connect(&window_, &MainWindow::optionsClosed, this, &ServiceSwitch::Apply);
}

ServiceSwitch::~ServiceSwitch() = default;

void ServiceSwitch::Apply() {
  const bool wanted = ReadIntSetting(lib_, kOptionsSection, kServiceOption, 0) != 0;
  if (!wanted) {
    // Destroying the service is how it stops; when nothing runs, the reset does nothing.
    service_.reset();
    return;
  }
  if (service_ != nullptr) return;
  auto service = std::make_unique<Service>(lib_, window_, bus_);
  // On a failed start the new service is dropped and service_ stays null, so the next Apply tries
  // again.
  if (!service->Start()) {
    window_.statusBar()->showMessage(
        tr("The Secret Service is not served: another program provides it, or there is no session bus."));
    return;
  }
  service_ = std::move(service);
}

}  // namespace host::secrets
