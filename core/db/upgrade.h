#pragma once
// Brings a password database of an older schema version up to the current
// one after a log-on. Step N takes version N-1 to N. Each step runs in one
// transaction together with its "dbversion" write: a failing step rolls back
// whole, shows its message and stops the chain, so the next log-on retries
// from the same version.
#include <string>

namespace keyward {

// 1 when the file is at the current version afterwards (or was at a version
// the chain leaves alone), 0 when a step failed (reported; the file stays at
// the last version that completed).
int UpdateDatabase(const std::string& dbPath, const std::string& userKey);

// 1 when the step ran to its end, 0 after a database error (reported).
int UpdateToVersion2(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion3(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion4(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion5(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion6(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion7(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion8(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion9(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion10(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion11(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion12(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion13(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion14(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion15(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion16(const std::string& dbPath, const std::string& userKey);
int UpdateToVersion17(const std::string& dbPath, const std::string& userKey);

namespace db {

enum class StepMode {
  Transaction,  // the step and its version write commit together
  Autocommit,   // every statement on its own (for measuring only)
};

// Runs step 2..17; 1 on success, 0 after a reported error.
int RunUpgradeStep(int step, const std::string& dbPath, const std::string& userKey, StepMode mode);

}  // namespace db
}  // namespace keyward
