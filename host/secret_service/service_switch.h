#pragma once
// The secret service runs while the option "secretservice" (section
// "Options", off by default) is on: started with the window and after the
// options sheet closes, stopped when the option goes off.
#include <QDBusConnection>
#include <QObject>
#include <memory>

namespace host {
class Library;
class MainWindow;
}  // namespace host

namespace host::secrets {

class Service;

inline constexpr char kServiceOption[] = "secretservice";

class ServiceSwitch : public QObject {
  Q_OBJECT
 public:
  // Follows the window's options from now on; Apply() for the first time.
  ServiceSwitch(const Library& lib, MainWindow& window, const QDBusConnection& bus,
                QObject* parent = nullptr);
  ~ServiceSwitch() override;

  // Starts or stops the service as the option says. When another program
  // owns the name, the window's status bar says so and nothing runs.
  void Apply();
  bool Serving() const { return service_ != nullptr; }

 private:
  const Library& lib_;
  MainWindow& window_;
  QDBusConnection bus_;
  std::unique_ptr<Service> service_;
};

}  // namespace host::secrets
