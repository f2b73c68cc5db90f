/*
 * Maps a language to its column in a table row and returns a reference, not a copy.
 */
#include "ormek/Modules/LanguageModule/Statement.h"

namespace ormek {

const std::string& Statement::Get(LanguageType language) const {
    // It is static because the returned reference must outlive the call.
    static const std::string kNone;
    switch (language) {
    case LanguageType::ZH:
        return ZH;
    case LanguageType::EN:
        return EN;
    case LanguageType::ES:
        return ES;
    case LanguageType::HI:
        return HI;
    case LanguageType::ID:
        return ID;
    case LanguageType::VI:
        return VI;
    case LanguageType::RU:
        return RU;
    case LanguageType::JA:
        return JA;
    }
    return kNone;
}

} // namespace ormek
