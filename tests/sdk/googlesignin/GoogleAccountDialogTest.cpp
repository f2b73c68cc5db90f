// The account dialog of the windowed Google sign-in, driven by scripted pointer and keys, and
// once drawn in a real window for a look at it.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Text.h"
#include "sdk/googlesignin/GoogleAccountDialog.h"
#include "sdk/googlesignin/GoogleSignIn.h"
#include "tests/engine/backend/WindowTestSupport.h"
#include "tests/sdk/support/CloudBackendStage.h"

using namespace google;

namespace {

// Members are built in order, so the engine and the backend exist before the constructor body
// configures sign-in, and the engine is destroyed last.
struct DialogStage {
    engine::TestEngine t;
    sdktest::CloudBackendStage cloud{"local"};
    DialogStage() {
        // The fixed size is what makes the coordinates from At hit the dialog's controls.
        engine::Screen::SetResolution(1080, 1920);
        GoogleSignInConfiguration c;
        c.RequestIdToken = true;
        c.WebClientId = sdktest::kWebClientId;
        GoogleSignIn::SetConfiguration(c);
        GoogleAccountDialog::Install();
    }
    // Panel coordinates (centre of the 1080 x 1920 screen, y up) to screen pixels.
    static glm::vec2 At(float x, float y) { return {540 + x, 960 + y}; }
    // Clicks and typing are only queued here; they take effect as frames run, which is why the
    // tests call Run afterwards.
    engine::ScriptedInput& in() { return engine::Input::Scripted(); }
    // Ticks until the script is used up, at most 300 frames, then once more so that the last
    // event's effects are carried out.
    void Run() {
        for (int i = 0; i < 300 && !in().idle(); ++i)
            t.Tick();
        t.Tick();
    }
    // The pause gives work outside the frame loop real time to finish, while the ticks drive what
    // needs frames. 20000 rounds of at least 1 ms bound the wait at no less than 20 seconds.
    template <class T> bool FramesUntilEnded(engine::Task<T>& task) {
        for (int i = 0; i < 20000 && !task.IsCompleted(); ++i) {
            t.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return task.IsCompleted();
    }
};

} // namespace

TEST(GoogleAccountDialog, TypedAccountSignsInAndTheDialogGoes) {
    DialogStage s;
    auto task = GoogleSignIn::DefaultInstance()->SignIn();
    s.t.Tick();
    ASSERT_TRUE(GoogleAccountDialog::Open());
    // At(0, 132) is pixel (540, 1092), the address field; At(0, -60) is (540, 900), the name
    // field.
    s.in().Click(DialogStage::At(0, 132)).Type("kim@example.com");
    s.in().Click(DialogStage::At(0, -60)).Type("Kim Lee");
    // Pixel (744, 660) is the button that confirms.
    s.in().Click(DialogStage::At(204, -300));
    s.Run();
    ASSERT_TRUE(s.FramesUntilEnded(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result().Email, "kim@example.com");
    EXPECT_EQ(task.Result().DisplayName, "Kim Lee");
    EXPECT_FALSE(task.Result().IdToken.empty());
    // One more frame before looking for the dialog, which must be gone both from Open and from the
    // scene.
    s.t.Tick();
    EXPECT_FALSE(GoogleAccountDialog::Open());
    EXPECT_FALSE(engine::GameObject::Find("GoogleAccountDialog"));
}

TEST(GoogleAccountDialog, UnusableAddressIsShownAndCancelCancels) {
    DialogStage s;
    auto task = GoogleSignIn::DefaultInstance()->SignIn();
    s.t.Tick();
    ASSERT_TRUE(GoogleAccountDialog::Open());
    s.in().Click(DialogStage::At(0, 132)).Type("not an address");
    s.in().Click(DialogStage::At(204, -300));
    s.Run();
    // A refused address leaves the task pending, so the user can correct it or cancel.
    EXPECT_FALSE(task.IsCompleted());
    auto* error = GoogleAccountDialog::Open()->transform()->Find("Panel/Error");
    ASSERT_TRUE(error);
    // Finding the object only shows that it exists; activeSelf tells that the message has been
    // switched on.
    EXPECT_TRUE(error->gameObject()->activeSelf());

    // The cancel button mirrors the confirming one, at pixel (336, 660).
    s.in().Click(DialogStage::At(-204, -300));
    s.Run();
    ASSERT_TRUE(s.FramesUntilEnded(task));
    EXPECT_TRUE(task.IsCanceled());
}

// The dialog is installed here as well, so its absence shows that the configured account wins over
// it. No input is scripted.
TEST(GoogleAccountDialog, HeadlessSettingGoesBeforeTheDialog) {
    DialogStage s;
    setenv(engine::Settings::EnvironmentName("google.account-email").c_str(), "lou@example.com", 1);
    auto task = GoogleSignIn::DefaultInstance()->SignIn();
    ASSERT_TRUE(s.FramesUntilEnded(task));
    EXPECT_FALSE(GoogleAccountDialog::Open());
    EXPECT_EQ(task.Result().Email, "lou@example.com");
}

TEST(GoogleAccountDialog, DrawnInAWindow) {
    engine::TestEngine t;
    OPEN_WINDOW_OR_SKIP(window, 540, 960);
    sdktest::CloudBackendStage cloud("local");
    // Shown directly, without a sign-in, so the callback can ignore its answer.
    GoogleAccountDialog::Show([](auto) {});
    t.Tick();
    ASSERT_TRUE(GoogleAccountDialog::Open());
    // A few frames are drawn before the picture is taken.
    for (int i = 0; i < 3; ++i)
        t.Tick();
    // Makes the folder before the screenshot is written into it; a folder that already exists is
    // no error.
    std::filesystem::create_directories(windowtest::ArtifactPath(""));
    EXPECT_TRUE(window->SaveScreenshot(windowtest::ArtifactPath("google-account-dialog.png")));
}
