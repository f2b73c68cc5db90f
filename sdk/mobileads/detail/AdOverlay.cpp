// The house network's pictures in the window: built from engine UI in code, on a canvas of its
// own above every view, kept across scene loads.
#include "sdk/mobileads/detail/AdOverlay.h"

#include <cmath>

#include "engine/assets/Font.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/mobileads/detail/Creatives.h"

namespace mobileads::detail {

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;

// Above the game's UI layers.
constexpr int kOverlayOrder = 32000;
// Lower than kOverlayOrder, so a full-screen ad covers the banner strip.
constexpr int kBannerOrder = 31000;

// Splits 0xRRGGBB into channels of 0..1: 0xFFB627 gives 255, 182 and 39, so about 1.0, 0.71 and
// 0.15. Alpha is passed apart and is not part of the number.
Color Hex(uint32_t rgb, float alpha = 1) {
    return Color(float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f,
                 float(rgb & 0xFF) / 255.f, alpha);
}

// Makes the top object of an ad canvas. It survives scene loads, so no scene change removes it:
// whoever calls this must destroy it.
GameObject* Root(const char* name, int order) {
    GameObject* go = GameObject::Create(name);
    auto* rect = go->AddComponent<RectTransform>();
    rect->Stretch();
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = order;
    auto* scaler = go->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The sizes and offsets in this file are laid out for this portrait reference, and the scaler
    // adapts them to the real window.
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    go->AddComponent<engine::GraphicRaycaster>();
    engine::Scene::KeepAcrossLoads(go);
    return go;
}

// A child rectangle anchored at ANCHOR (0..1 of the parent) with its centre OFFSET from it.
RectTransform* Box(GameObject* parent, const char* name, glm::vec2 anchor, glm::vec2 offset,
                   glm::vec2 size) {
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* rect = go->AddComponent<RectTransform>();
    // Both anchors are the same point, so the size is SIZE itself and does not stretch with the
    // parent. With the anchor on the top edge (y = 1) a negative y offset moves the box down into
    // the parent.
    rect->SetAnchors(anchor, anchor);
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(offset);
    return rect;
}

engine::Image* Fill(RectTransform* rect, Color color) {
    auto* image = rect->gameObject()->AddComponent<engine::Image>();
    image->SetColor(color);
    return image;
}

// Adds text that shrinks to fit its box, from SIZE down to 28. A label asked for at 28 therefore
// has no room to shrink.
engine::Text* Label(RectTransform* rect, int size, Color color, engine::TextAnchor align,
                    bool bold = false) {
    auto* text = rect->gameObject()->AddComponent<engine::Text>();
    text->SetFont(engine::Font::GetDefault());
    text->SetFontSize(size);
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextRange(28, size);
    text->SetColor(color);
    text->SetAlignment(align);
    // Text takes no clicks, so a press on the "X" or on a banner's title is left to the button's
    // own graphic.
    text->raycastTarget = false;
    if (bold) text->SetFontStyle(engine::FontStyle::Bold);
    return text;
}

// The full-screen ad as scene objects. The constructor builds the widgets once with placeholder
// colours, and Update then fills them from the network's state every frame. The scene owns the
// widgets; this class holds the root and raw pointers below it, which are good only while root_ is
// set.
class WindowOverlay : public AdOverlay {
public:
    WindowOverlay(std::string bundle, std::function<void()> onClose)
        : bundle_(std::move(bundle)), onClose_(std::move(onClose)) {
        GameObject* root = Root("HouseAdOverlay", kOverlayOrder);
        root_ = root;
        auto* shade = root->AddComponent<engine::Image>(); // also keeps clicks off the game
        shade->SetColor(Hex(0x0E1726, 0.97f));

        RectTransform* panel = Box(root, "Panel", {0.5f, 0.5f}, {0, 40}, {936, 1500});
        Fill(panel, Hex(0x2F4A7A));
        // Four units smaller than the panel in both directions, which leaves a 2-unit border of
        // the panel's lighter blue.
        RectTransform* inner = Box(panel->gameObject(), "Inner", {0.5f, 0.5f}, {0, 0}, {932, 1496});
        Fill(inner, Hex(0x1B2A44));
        RectTransform* card = Box(inner->gameObject(), "Card", {0.5f, 1}, {0, -516}, {840, 840});
        // The card's centre lies 516 below the top edge and it is 840 high, so it spans 96 to 936.
        // The title (962 to 1058) and the line (1060 to 1160) follow below; moving one means
        // checking the others.
        card_ = Fill(card, Hex(0x24395E));
        card_->SetPreserveAspect(true);
        RectTransform* badge = Box(inner->gameObject(), "Badge", {0, 1}, {96, -48}, {120, 56});
        Fill(badge, Hex(0xFFB627));
        Label(Box(badge->gameObject(), "Text", {0.5f, 0.5f}, {0, 0}, {120, 56}), 32, Hex(0x1B1B1B),
              engine::TextAnchor::MiddleCenter, true)
            ->SetText("Ad");
        title_ = Label(Box(inner->gameObject(), "Title", {0.5f, 1}, {0, -1010}, {840, 96}), 64,
                       Hex(0xF4F6FA), engine::TextAnchor::MiddleCenter, true);
        line_ = Label(Box(inner->gameObject(), "Line", {0.5f, 1}, {0, -1110}, {840, 100}), 36,
                      Hex(0xA9B4C8), engine::TextAnchor::MiddleCenter);
        // Reward and countdown hang from the bottom edge instead: centred 230 and 120 above it,
        // they span 190 to 270 and 84 to 156.
        reward_ = Label(Box(inner->gameObject(), "Reward", {0.5f, 0}, {0, 230}, {840, 80}), 48,
                        Hex(0xFFB627), engine::TextAnchor::MiddleCenter, true);
        countdown_ = Label(Box(inner->gameObject(), "Countdown", {0.5f, 0}, {0, 120}, {840, 72}),
                           36, Hex(0xF4F6FA), engine::TextAnchor::MiddleCenter);

        RectTransform* close = Box(root, "Close", {1, 1}, {-120, -120}, {144, 144});
        // A child of the root, not of the panel, so it keeps to the screen's corner: 144 wide with
        // its centre 120 in, it leaves a margin of 48.
        Fill(close, Hex(0xE4572E));
        close_ = close->gameObject();
        auto* button = close_->AddComponent<engine::Button>();
        // Captures this, so the button must not be pressed after the overlay is gone; the
        // destructor destroys the root for that reason. The network's callback merely sets a flag,
        // so the overlay is not deleted from inside its own click.
        button->onClick.AddListener([this] {
            if (onClose_) onClose_();
        });
        Label(Box(close_, "X", {0.5f, 0.5f}, {0, 0}, {144, 144}), 72, Hex(0xFFFFFF),
              engine::TextAnchor::MiddleCenter, true)
            ->SetText("X");
        // Hidden until an Update reports the ad as closeable.
        close_->SetActive(false);
    }
    ~WindowOverlay() override {
        // After Forget there is no root, and the scene objects are left to their engine.
        if (auto* go = root_.get()) engine::Destroy(go);
    }

    void Forget() override { root_ = nullptr; }
    void Update(const OverlayState& s) override {
        // Guards the raw widget pointers below, which may dangle once the root is gone.
        if (!root_) return;
        // Update runs every frame, but the bundle lookup is needed only when the creative changes.
        if (s.creative != shown_) {
            shown_ = s.creative;
            Creative c = FindCreative(bundle_, s.creative);
            title_->SetText(c.title);
            line_->SetText(c.line);
            if (c.picture) {
                card_->SetSprite(c.picture);
                // White in place of the placeholder blue, so the picture is not tinted.
                card_->SetColor(Color::white());
            }
        }
        // Rounded up, so 4.2 shows as 5 and 0.3 as 1; the text reaches 0 only when the time is
        // really over.
        int seconds = int(std::ceil(s.countdown));
        if (s.rewarded) {
            reward_->SetText(s.rewardGiven ? "You earned " + s.rewardText + "!"
                                           : "Watch to the end: " + s.rewardText);
            // Gold while the reward is still to be earned, green once it has been given.
            reward_->SetColor(s.rewardGiven ? Hex(0x3CB371) : Hex(0xFFB627));
            countdown_->SetText(s.rewardGiven ? "Close the ad to collect"
                                              : "Reward in " + std::to_string(seconds) + " s");
        } else {
            reward_->SetText("");
            countdown_->SetText(seconds > 0 ? "Ad ends in " + std::to_string(seconds) + " s"
                                            : "Close the ad to go on");
        }
        close_->SetActive(s.closeable);
    }

private:
    std::string bundle_;
    std::function<void()> onClose_;
    engine::Ref<GameObject> root_;
    // The scene owns these widgets; they are never deleted here.
    engine::Image* card_ = nullptr;
    engine::Text* title_ = nullptr;
    engine::Text* line_ = nullptr;
    engine::Text* reward_ = nullptr;
    engine::Text* countdown_ = nullptr;
    GameObject* close_ = nullptr;
    // Name of the creative now on the card, compared in Update to skip repeated lookups.
    std::string shown_;
};

// The banner counterpart of WindowOverlay, with the same ownership: the root is destroyed with the
// strip unless Forget came first. The whole strip is one button.
class WindowBannerStrip : public BannerStrip {
public:
    WindowBannerStrip(std::string bundle, std::function<void()> onClick)
        : bundle_(std::move(bundle)), onClick_(std::move(onClick)) {
        GameObject* root = Root("HouseAdBanner", kBannerOrder);
        root_ = root;
        // The banner's standard 320 x 50 points, scaled across the top of the portrait screen.
        RectTransform* strip = Box(root, "Strip", {0.5f, 1}, {0, -84}, {1008, 158});
        // The scale is 1008 / 320 = 3.15, and 50 x 3.15 = 157.5 gives the height of 158. With its
        // centre 84 below the top edge, the strip keeps a margin of 5.
        Fill(strip, Hex(0x2F4A7A));
        RectTransform* inner = Box(strip->gameObject(), "Inner", {0.5f, 0.5f}, {0, 0}, {1004, 154});
        Fill(inner, Hex(0x1B2A44));
        auto* button = strip->gameObject()->AddComponent<engine::Button>();
        // Captures this under the same rule as the overlay's close button: the strip must outlive
        // its clicks.
        button->onClick.AddListener([this] {
            if (onClick_) onClick_();
        });
        picture_ = Fill(Box(inner->gameObject(), "Picture", {0, 0.5f}, {80, 0}, {140, 140}),
                        Hex(0x24395E));
        picture_->SetPreserveAspect(true);
        // The picture ends at 80 + 70 = 150 and the text starts at 560 - 380 = 180. Title and line
        // sit above and below the middle, with 2 units between their boxes.
        title_ = Label(Box(inner->gameObject(), "Title", {0, 0.5f}, {560, 26}, {760, 60}), 40,
                       Hex(0xF4F6FA), engine::TextAnchor::MiddleLeft, true);
        line_ = Label(Box(inner->gameObject(), "Line", {0, 0.5f}, {560, -32}, {760, 52}), 28,
                      Hex(0xA9B4C8), engine::TextAnchor::MiddleLeft);
        RectTransform* badge = Box(inner->gameObject(), "Badge", {1, 1}, {-44, -24}, {72, 40});
        Fill(badge, Hex(0xFFB627));
        Label(Box(badge->gameObject(), "Text", {0.5f, 0.5f}, {0, 0}, {72, 40}), 28, Hex(0x1B1B1B),
              engine::TextAnchor::MiddleCenter, true)
            ->SetText("Ad");
    }
    ~WindowBannerStrip() override {
        if (auto* go = root_.get()) engine::Destroy(go);
    }
    void Forget() override { root_ = nullptr; }
    void Show(const std::string& creative) override {
        // The network calls this every frame while a banner is visible, so an unchanged creative
        // must cost nothing.
        if (!root_ || creative == shown_) return;
        shown_ = creative;
        Creative c = FindCreative(bundle_, creative);
        title_->SetText(c.title);
        line_->SetText(c.line);
        if (c.picture) {
            picture_->SetSprite(c.picture);
            picture_->SetColor(Color::white());
        }
    }

private:
    std::string bundle_;
    std::function<void()> onClick_;
    engine::Ref<GameObject> root_;
    engine::Image* picture_ = nullptr;
    engine::Text* title_ = nullptr;
    engine::Text* line_ = nullptr;
    std::string shown_;
};

} // namespace

// Does not check for a window itself; the network asks for an overlay only after its own Windowed
// test.
std::unique_ptr<AdOverlay> AdOverlay::Create(const std::string& creativesBundle,
                                             std::function<void()> onClose) {
    return std::make_unique<WindowOverlay>(creativesBundle, std::move(onClose));
}

std::unique_ptr<BannerStrip> BannerStrip::Create(const std::string& creativesBundle,
                                                 std::function<void()> onClick) {
    return std::make_unique<WindowBannerStrip>(creativesBundle, std::move(onClick));
}

} // namespace mobileads::detail
