#pragma once
// What the car's movement reads from its input and attribute parts.
namespace ormek {

class IEntityCarInput {
public:
    virtual ~IEntityCarInput() = default;
    virtual float Acceleration() const = 0; // -1 back, 0, 1 forward
    virtual bool HopPressed() const = 0;
};

class IEntityCarAttributeComp {
public:
    virtual ~IEntityCarAttributeComp() = default;
    virtual float hopHeight() const = 0; // the upward speed a hop adds, in units per second
};

} // namespace ormek
