/*
 * Builds a modal account form out of engine UI objects and passes the player's choice to a
 * callback. A request is posted to the main thread, where the object tree is built and remembered
 * together with its callback; a button press, or a newer request, then tears it down and answers.
 * The remembered state has no lock, so everything except posting a request must happen on the main
 * thread.
 */
#include "sdk/googlesignin/GoogleAccountDialog.h"

#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace google {
namespace {

using namespace engine;

// The house palette.
constexpr Color kDim = Color::FromBytes(0x0E, 0x17, 0x26, 0xB3);
constexpr Color kPanel = Color::FromBytes(0x1B, 0x2A, 0x44, 0xEB);
constexpr Color kHeader = Color::FromBytes(0x24, 0x39, 0x5E);
constexpr Color kField = Color::FromBytes(0x0B, 0x12, 0x20);
constexpr Color kPrimary = Color::FromBytes(0xFF, 0xB6, 0x27);
constexpr Color kSecondary = Color::FromBytes(0x3A, 0x7B, 0xD5);
constexpr Color kDanger = Color::FromBytes(0xE4, 0x57, 0x2E);
constexpr Color kTextMain = Color::FromBytes(0xF4, 0xF6, 0xFA);
constexpr Color kTextDim = Color::FromBytes(0xA9, 0xB4, 0xC8);
constexpr Color kTextDark = Color::FromBytes(0x1B, 0x1B, 0x1B);

using Answer = std::function<void(std::optional<GoogleAccountChoice>)>;

// The dialog on screen and the callback still owed an answer. A non-empty answer is what marks a
// dialog as open.
struct OpenDialog {
    Ref<GameObject> root;
    Answer answer;
};

// Allocated once and never freed, so no static destructor touches engine objects at process exit.
OpenDialog& Current() {
    static auto* open = new OpenDialog;
    return *open;
}

// Both anchors sit at the parent's centre, so the position is an offset from the middle and the
// size delta is the full size.
RectTransform* Rect(Transform* parent, const std::string& name, glm::vec2 position,
                    glm::vec2 size) {
    auto* go = GameObject::Create(name, parent);
    go->layer = 5;
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

Image* Box(Transform* parent, const std::string& name, glm::vec2 position, glm::vec2 size,
           Color color) {
    auto* image = Rect(parent, name, position, size)->gameObject()->AddComponent<Image>();
    image->SetColor(color);
    return image;
}

Text* Label(Transform* parent, const std::string& name, glm::vec2 position, glm::vec2 size,
            const std::string& text, int fontSize, Color color, TextAnchor alignment) {
    auto* t = Rect(parent, name, position, size)->gameObject()->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetAlignment(alignment);
    // Text ignores the pointer, so a click on a caption lands on the button or field box behind
    // it.
    t->raycastTarget = false;
    return t;
}

// The text area is 744 wide in a box of 792, which leaves a margin of 24 on either side.
InputField* Field(Transform* parent, const std::string& name, glm::vec2 position,
                  const std::string& hint, InputField::ContentType type) {
    auto* bg = Box(parent, name, position, {792, 120}, kField);
    auto* field = bg->gameObject()->AddComponent<InputField>();
    auto* text = Label(bg->transform(), "Text", {0, 0}, {744, 96}, "", 36, kTextMain,
                       TextAnchor::MiddleLeft);
    auto* placeholder = Label(bg->transform(), "Placeholder", {0, 0}, {744, 96}, hint, 36, kTextDim,
                              TextAnchor::MiddleLeft);
    field->textComponent = text;
    field->placeholder = placeholder;
    field->SetContentType(type);
    field->SetText("");
    return field;
}

Button* Press(Transform* parent, const std::string& name, glm::vec2 position,
              const std::string& text, Color color, Color textColor) {
    auto* bg = Box(parent, name, position, {372, 144}, color);
    auto* button = bg->gameObject()->AddComponent<Button>();
    // The box both takes the clicks and shows the button's state, as the label on top of it takes
    // no hits.
    button->targetGraphic = bg;
    Label(bg->transform(), "Text", {0, 0}, {372, 144}, text, 36, textColor,
          TextAnchor::MiddleCenter);
    return button;
}

bool LooksLikeEmail(const std::string& email) {
    size_t at = email.find('@');
    return at != std::string::npos && at > 0 && email.find('.', at + 2) != std::string::npos &&
           email.find(' ') == std::string::npos && email.back() != '.';
}

// Closes the open dialog and gives its answer CHOICE.
void Finish(std::optional<GoogleAccountChoice> choice) {
    OpenDialog& open = Current();
    // The state is emptied before the callback runs, so a callback that opens another dialog
    // starts clean, and a second call finds no answer to give.
    Answer answer = std::move(open.answer);
    open.answer = nullptr;
    if (GameObject* root = open.root.get()) engine::Destroy(root);
    open.root = nullptr;
    if (answer) answer(std::move(choice));
}

void Build(Answer answer) {
    // The earlier caller is told its request was cancelled; otherwise it would wait for an answer
    // that can no longer come.
    if (Current().answer) Finish(std::nullopt);
    // Buttons and fields get their input through an event system, and the current scene may have
    // none. The focus call at the end relies on it as well.
    if (!EventSystem::current()) GameObject::Create("EventSystem")->AddComponent<EventSystem>();

    auto* root = GameObject::Create("GoogleAccountDialog");
    root->layer = 5;
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = 32000; // above every view of the game
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    root->AddComponent<GraphicRaycaster>();
    // The dialog survives a scene change, so the pending answer is not lost with the old scene.
    Scene::KeepAcrossLoads(root);

    auto* rootRt = root->GetComponent<RectTransform>();
    // The dimmer takes every pointer hit, so nothing behind the dialog reacts.
    auto* dim = Box(rootRt, "Dim", {0, 0}, {0, 0}, kDim);
    // Anchors in opposite corners with no extra size make the dimmer fill the canvas at any
    // resolution.
    dim->rectTransform()->SetAnchors({0, 0}, {1, 1});
    dim->rectTransform()->SetSizeDelta({0, 0});

    auto* panel = Box(rootRt, "Panel", {0, 0}, {888, 840}, kPanel)->rectTransform();
    // Positions count from the panel's centre: 348 plus half the header's 144 is 420, exactly half
    // the panel's height of 840, so the header touches the top edge.
    Box(panel, "Header", {0, 348}, {888, 144}, kHeader);
    Label(panel, "Title", {0, 348}, {792, 120}, "Sign in with Google", 48, kTextMain,
          TextAnchor::MiddleCenter);
    Label(panel, "EmailLabel", {0, 216}, {792, 48}, "E-mail", 28, kTextDim, TextAnchor::MiddleLeft);
    auto* email =
        Field(panel, "Email", {0, 132}, "name@example.com", InputField::ContentType::EmailAddress);
    Label(panel, "NameLabel", {0, 24}, {792, 48}, "Name", 28, kTextDim, TextAnchor::MiddleLeft);
    auto* name = Field(panel, "Name", {0, -60}, "Your name", InputField::ContentType::Standard);
    auto* error = Label(panel, "Error", {0, -168}, {792, 48}, "Enter a valid e-mail address", 28,
                        kDanger, TextAnchor::MiddleCenter);
    // Hidden until an unusable address is submitted. It then stays visible, since an accepted
    // address closes the whole dialog.
    error->gameObject()->SetActive(false);
    auto* cancel = Press(panel, "Cancel", {-204, -300}, "Cancel", kSecondary, kTextMain);
    auto* signIn = Press(panel, "SignIn", {204, -300}, "Sign in", kPrimary, kTextDark);

    // The listener runs later, so it holds references it can test instead of raw pointers.
    Ref<InputField> emailRef = email, nameRef = name;
    Ref<GameObject> errorRef = error->gameObject();
    cancel->onClick.AddListener([] { Finish(std::nullopt); });
    // A rejected address leaves the dialog open and its answer pending, so the player can correct
    // it.
    signIn->onClick.AddListener([emailRef, nameRef, errorRef] {
        std::string address = emailRef ? emailRef->text() : std::string();
        if (!LooksLikeEmail(address)) {
            if (errorRef) errorRef->SetActive(true);
            return;
        }
        std::string shown = nameRef ? nameRef->text() : std::string();
        if (shown.empty()) shown = address.substr(0, address.find('@'));
        Finish(GoogleAccountChoice{address, shown});
    });
    EventSystem::current()->SetSelectedGameObject(email->gameObject());

    // Recorded last, once the tree is complete. The button listeners find the dialog through this
    // state and capture neither root nor answer.
    Current().root = root;
    Current().answer = std::move(answer);
}

} // namespace

void GoogleAccountDialog::Install() {
    GoogleSignIn::SetInteractiveChooser([](auto answer) { Show(std::move(answer)); });
}

void GoogleAccountDialog::Show(std::function<void(std::optional<GoogleAccountChoice>)> answer) {
    // The dialog is built when the main thread runs the posted work, so Open() may still return
    // nullptr right after this call.
    MainThread::Post([answer = std::move(answer)]() mutable { Build(std::move(answer)); });
}

engine::GameObject* GoogleAccountDialog::Open() {
    return Current().root.get();
}

} // namespace google
