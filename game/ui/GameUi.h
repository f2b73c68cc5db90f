#pragma once
// What the game's views share: statements in the player's language, timed tips, the head and
// flag pictures of the sprite library "image_atlas" (bundle "Image") and the panel animations
// that view templates define as animator layers.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Animator.h"

namespace engine {
class Image;
class Sprite;
} // namespace engine
class TuoluoModule;
class PlayerData;

namespace gameui {

// The statement of KEY in the current language; KEY itself when no language module runs.
std::string Say(const std::string& key);
// NAME as a name box shows it: at most MAXCHARS characters, a longer one cut with an ellipsis
// (names from the cloud may be longer than this game's own inputs allow).
inline constexpr size_t kNameChars = 16;
std::string ShortName(const std::string& name, size_t maxChars = kNameChars);

// A tip of five seconds with TEXT (already translated), over everything.
void Tip(const std::string& text);

// The built-in head picture HEADID, the flag of NATIONID; nullptr when there is none.
std::shared_ptr<engine::Sprite> HeadSprite(TuoluoModule& game, int headId);
std::shared_ptr<engine::Sprite> FlagSprite(TuoluoModule& game, int nationId);
// IMAGE shows RECORD's head: the built-in picture when HeadImage is empty, else the picture
// downloaded from HeadImage by a routine of the module.
void ShowHead(TuoluoModule& game, engine::Image* image, const PlayerData& record);
void ShowFlag(TuoluoModule& game, engine::Image* image, int nationId);

// One panel's show and hide, played by the view's animator: the layer named after the panel
// holds a state of the same name, and the float parameter <panel>_dir gives its direction.
// Forward shows the panel, backwards hides it (the clip switches it off at its start).
class PanelAnimation {
public:
    PanelAnimation() = default;
    PanelAnimation(engine::Animator* animator, std::string panel);
    void PlayForward();
    void PlayBackwards();
    bool Valid() const;

private:
    void Play(float direction);
    engine::Ref<engine::Animator> animator_;
    std::string panel_;
};

} // namespace gameui
