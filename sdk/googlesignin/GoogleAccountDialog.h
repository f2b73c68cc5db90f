#pragma once
// The account dialog of an interactive Google sign-in in the window: the player types an
// e-mail address and a name and presses "Sign in", or "Cancel". Built in code on an overlay
// canvas above every view, and gone once answered.
#include <functional>
#include <optional>

#include "sdk/googlesignin/GoogleSignIn.h"

namespace engine {
class GameObject;
}

namespace google {

class GoogleAccountDialog {
public:
    // Makes the dialog the interactive chooser of GoogleSignIn (windowed runs).
    static void Install();

    // Opens the dialog on the main thread (from any thread); ANSWER gets the account, or
    // nullopt when cancelled. A dialog already open is cancelled first.
    static void Show(std::function<void(std::optional<GoogleAccountChoice>)> answer);

    // The open dialog's root object ("GoogleAccountDialog"), nullptr when none is open. Its
    // children: "Panel/Email", "Panel/Name" (input fields), "Panel/SignIn", "Panel/Cancel"
    // (buttons), "Panel/Error" (text shown for an unusable e-mail address).
    static engine::GameObject* Open();
};

} // namespace google
