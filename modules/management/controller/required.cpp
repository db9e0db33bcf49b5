/*
 * Chains the parameter lookup to its error report: require_int hands the outcome of
 * kolmu_param_int to required, so a caller that gets false only has to return.
 */
#include "modules/management/controller/required.h"

#include "common/errors.h"

namespace {

enum class Error { missing_parameter = 1 };

}  // namespace

bool required(const char* key, bool found) {
    if (!found) report_test_error(Error::missing_parameter, key);
    return found;
}

TestResult report_unusable(const char* key) { return report_test_error(Error::missing_parameter, key); }

bool require_int(const char* key, uint16_t& value, Radix radix) {
    return required(key, kolmu_param_int(key, value, radix));
}
