#pragma once
// The argument of a plain event: an array of untyped values.
#include <any>
#include <cstddef>
#include <utility>

#include "ormek/Args.h"

namespace ormek {

class EventArg {
public:
    EventArg() = default;
    explicit EventArg(::ormek::Args args) : m_args(std::move(args)) {}

    const std::any& operator[](size_t index) const { return m_args.at(index); }
    const ::ormek::Args& Args() const { return m_args; }

private:
    ::ormek::Args m_args;
};

} // namespace ormek
