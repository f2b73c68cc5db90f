#pragma once
// The display of a scene change (usually a loading view): told when a change starts, each
// time its progress (0 to 1) moves, and when it has ended.
namespace ormek {

class IScenesChedulerBase {
public:
    virtual ~IScenesChedulerBase() = default;

    virtual void StartLoadChanage() = 0;
    virtual void UpdataProgress(float Progress) = 0;
    virtual void EndLoadChanage() = 0;
};

} // namespace ormek
