/*
 * Gives the views their shared text, picture and panel helpers. Missing pieces are tolerated:
 * without a language module a key stands for itself, without the atlas a sprite is null, and
 * without an image or animator the call does nothing. Heads and flags use one atlas lookup and
 * differ only in category and label. PanelAnimation turns showing and hiding into a direction
 * parameter on the view's animator, followed by a play of the panel's state.
 */
#include "game/ui/GameUi.h"

#include "engine/assets/SpriteLibrary.h"
#include "engine/core/Object.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "game/TuoluoModule.h"
#include "game/data/PlayerData.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/WebServiceModule/ImageExtend.h"

namespace gameui {

namespace {
constexpr float kTipSeconds = 5;

// Head 3 is looked up as "headimage" / "3", flag 20 as "nation" / "flag_20".
std::shared_ptr<engine::Sprite> AtlasSprite(TuoluoModule& game, const std::string& category,
                                            const std::string& label) {
    auto library = game.LoadAsset<engine::SpriteLibraryAsset>("Image", "image_atlas");
    return library ? library->GetSprite(category, label) : nullptr;
}
} // namespace

std::string Say(const std::string& key) {
    auto* language = ormek::LanguageModule::InstanceOrNull();
    return language ? language->GetStatement(key) : key;
}

// Counts characters, not bytes. With maxChars 4, "abcd" comes back whole and "abcde" becomes
// "abc…", so the ellipsis counts towards the limit. maxChars has to be at least 1, as the
// subtraction below is unsigned.
std::string ShortName(const std::string& name, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // A character starts at every byte that is not a UTF-8 continuation byte.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        // One place is left: it goes to the last character if only that one remains, else to the
        // ellipsis. i is the start of a character here, so the cut does not split a UTF-8
        // sequence.
        if (chars == maxChars - 1) {
            size_t rest = 0;
            for (size_t j = i; j < name.size(); ++j)
                if ((static_cast<unsigned char>(name[j]) & 0xC0) != 0x80) ++rest;
            if (rest > 1) return name.substr(0, i) + "…";
            return name;
        }
        ++chars;
    }
    return name;
}

void Tip(const std::string& text) {
    if (auto* common = ormek::CommonModule::InstanceOrNull()) common->ShowTips(text, kTipSeconds);
}

std::shared_ptr<engine::Sprite> HeadSprite(TuoluoModule& game, int headId) {
    return AtlasSprite(game, "headimage", std::to_string(headId));
}

std::shared_ptr<engine::Sprite> FlagSprite(TuoluoModule& game, int nationId) {
    return AtlasSprite(game, "nation", "flag_" + std::to_string(nationId));
}

void ShowHead(TuoluoModule& game, engine::Image* image, const PlayerData& record) {
    if (!image) return;
    if (record.HeadImage.empty()) {
        image->SetSprite(HeadSprite(game, record.HeadId));
        return;
    }
    // The routine is handed to the module to run, so this call returns without waiting for the
    // picture.
    engine::Routine download = ormek::ImageExtend::DownloadImage(image, record.HeadImage);
    game.StartCoroutine(std::move(download));
}

void ShowFlag(TuoluoModule& game, engine::Image* image, int nationId) {
    if (image) image->SetSprite(FlagSprite(game, nationId));
}

PanelAnimation::PanelAnimation(engine::Animator* animator, std::string panel)
    : animator_(animator), panel_(std::move(panel)) {}

bool PanelAnimation::Valid() const {
    // True only if the animator exists and has a state named after the panel.
    return animator_ && animator_->HasState(panel_);
}

void PanelAnimation::PlayForward() {
    Play(1);
}

void PanelAnimation::PlayBackwards() {
    Play(-1);
}

void PanelAnimation::Play(float direction) {
    engine::Animator* animator = animator_.get();
    if (!animator) return;
    // Set before Play, so the state starts with the right direction: for panel "view" the
    // parameter is "view_dir", 1 to show and -1 to hide.
    animator->SetFloat(panel_ + "_dir", direction);
    // A panel already on its way keeps its place and turns round.
    animator->Play(panel_, -1, engine::Animator::kKeepTime);
}

} // namespace gameui
