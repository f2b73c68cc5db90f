#pragma once
// The actor part that a bullet hitting the actor is handed to.
namespace ormek {

template <class S> class BulletBase;

class ISkillAccept {
public:
    virtual ~ISkillAccept() = default;
    virtual void Accept(BulletBase<void>* Bullet) = 0;
};

} // namespace ormek
