/*
 * Flattens an exception and its chain of nested causes into a list by rethrowing each one and
 * sorting by what is caught.
 */
#include "sdk/firebase/FirebaseException.h"

namespace firebase {
namespace {

void Collect(std::exception_ptr error, std::vector<FirebaseException>& out, int depth) {
    // Depth starts at 0, so at most 17 links of a chain are looked at.
    if (!error || depth > 16) return;
    try {
        std::rethrow_exception(error);
    } catch (const FirebaseException& e) {
        out.push_back(e);
        if (auto* nested = dynamic_cast<const std::nested_exception*>(&e))
            Collect(nested->nested_ptr(), out, depth + 1);
    } catch (const std::nested_exception& e) {
        Collect(e.nested_ptr(), out, depth + 1);
    } catch (...) {
    }
}

} // namespace

std::vector<FirebaseException> FirebaseExceptionsIn(std::exception_ptr error) {
    std::vector<FirebaseException> out;
    Collect(error, out, 0);
    return out;
}

} // namespace firebase
