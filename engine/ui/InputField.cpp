/*
 * Holds the edited text as code points, filters what enters it, and turns keys, typed text and
 * pointer input into edits. OnSelect starts an edit through ActivateInputField; OnUpdateSelected
 * then feeds the frame's events to KeyPressed and Append, which change text_, caret_ and anchor_.
 * Typed and pasted characters pass through Append, validation and Insert, while text set from code
 * is filtered in SetTextInternal. Both paths raise onValueChanged and then refresh the label.
 * DeactivateInputField closes the edit and, after Escape, puts back the copy taken at activation.
 * Caret and anchor must stay within 0 and the text's length, because the erase and insert calls
 * index with them.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
// Counts code points from 0xC0 up as letters, apart from the multiplication sign (0xD7) and the
// division sign (0xF7). The case helpers below know ASCII alone, so an accented letter passes as a
// letter and keeps the case it was typed in.
bool IsLetter(char32_t c) {
    return IsAsciiLetter(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}
bool IsLower(char32_t c) {
    return c >= U'a' && c <= U'z';
}
bool IsUpper(char32_t c) {
    return c >= U'A' && c <= U'Z';
}
char32_t ToUpper(char32_t c) {
    return IsLower(c) ? c - 32 : c;
}
char32_t ToLower(char32_t c) {
    return IsUpper(c) ? c + 32 : c;
}
// Decides where Ctrl+arrow stops: a run of these characters is one word.
bool IsWordChar(char32_t c) {
    return IsLetter(c) || IsDigit(c) || c == U'_';
}

constexpr std::u32string_view kEmailSpecials = U"!#$%&'*+-/=?^_`{|}~";

} // namespace

std::string InputField::text() const {
    return utf8::Encode(text_);
}

// Gives one asterisk per code point, so "abc" shows as "***" and the shown string has as many
// characters as text_. Caret positions therefore fit both.
std::string InputField::displayText() const {
    if (inputType_ == InputType::Password)
        return utf8::Encode(std::u32string(text_.size(), asteriskChar));
    return utf8::Encode(text_);
}

// Call this after replacing or shortening text_ outside the editing methods, which set the caret
// themselves.
void InputField::Clamp() {
    int n = int(text_.size());
    caret_ = std::clamp(caret_, 0, n);
    anchor_ = std::clamp(anchor_, 0, n);
}

void InputField::SetTextInternal(const std::string& value, bool notify) {
    std::u32string in = utf8::Decode(value);
    // Zero is the validators' answer for "no character", so it can't be allowed as text.
    std::erase(in, U'\0');
    if (lineType_ == LineType::SingleLine)
        std::erase_if(in, [](char32_t c) { return c == U'\n' || c == U'\r' || c == U'\t'; });
    std::u32string out;
    // The limit counts characters that survive validation. With a limit of 3 and Integer
    // validation, "a1b2c3d4" becomes "123".
    size_t limit = characterLimit_ > 0 ? size_t(characterLimit_) : in.size();
    if (onValidateInput || validation_ != CharacterValidation::None) {
        for (size_t i = 0; i < in.size() && out.size() < limit; ++i) {
            // Each character is judged against the text accepted so far, as though it were typed
            // at the end, so rules such as "one @" hold for text set from code too.
            char32_t c = onValidateInput
                             ? onValidateInput(utf8::Encode(out), int(out.size()), in[i])
                             : Validate(out, int(out.size()), in[i]);
            if (c) out.push_back(c);
        }
    } else {
        out = in.substr(0, std::min(limit, in.size()));
    }
    // Setting text that filters down to the present value raises no event and leaves the caret
    // alone.
    if (out == text_) return;
    text_ = std::move(out);
    Clamp();
    if (notify) onValueChanged.Invoke(text());
    UpdateLabel();
}

// Zero or a negative limit means no limit. Text that is too long is cut at once and reported: with
// limit 4, "abcdef" becomes "abcd" and a caret at 6 moves to 4.
void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    if (characterLimit_ > 0 && int(text_.size()) > characterLimit_) {
        text_.resize(size_t(characterLimit_));
        Clamp();
        Changed();
    }
}

// Applies a preset of line type, input type and validation. Standard and Autocorrected keep the
// line type, and Custom keeps all three settings. Text already in the field is not filtered again
// here.
void InputField::SetContentType(ContentType type) {
    contentType_ = type;
    switch (type) {
    case ContentType::Standard:
        inputType_ = InputType::Standard;
        validation_ = CharacterValidation::None;
        break;
    case ContentType::Autocorrected:
        inputType_ = InputType::AutoCorrect;
        validation_ = CharacterValidation::None;
        break;
    case ContentType::IntegerNumber:
        lineType_ = LineType::SingleLine;
        inputType_ = InputType::Standard;
        validation_ = CharacterValidation::Integer;
        break;
    case ContentType::DecimalNumber:
        lineType_ = LineType::SingleLine;
        inputType_ = InputType::Standard;
        validation_ = CharacterValidation::Decimal;
        break;
    case ContentType::Alphanumeric:
        lineType_ = LineType::SingleLine;
        inputType_ = InputType::Standard;
        validation_ = CharacterValidation::Alphanumeric;
        break;
    case ContentType::Name:
        lineType_ = LineType::SingleLine;
        inputType_ = InputType::Standard;
        validation_ = CharacterValidation::Name;
        break;
    case ContentType::EmailAddress:
        lineType_ = LineType::SingleLine;
        inputType_ = InputType::Standard;
        validation_ = CharacterValidation::EmailAddress;
        break;
    case ContentType::Password:
        lineType_ = LineType::SingleLine;
        inputType_ = InputType::Password;
        validation_ = CharacterValidation::None;
        break;
    case ContentType::Pin:
        lineType_ = LineType::SingleLine;
        inputType_ = InputType::Password;
        validation_ = CharacterValidation::Integer;
        break;
    case ContentType::Custom:
        break;
    }
    UpdateLabel();
}

void InputField::SetLineType(LineType type) {
    lineType_ = type;
    // The other presets force a single line, and Serialize applies the preset again on reading.
    // Switching to Custom keeps the multi-line choice from being undone there.
    if (type != LineType::SingleLine && contentType_ != ContentType::Standard &&
        contentType_ != ContentType::Autocorrected)
        contentType_ = ContentType::Custom;
}
// Leaves the preset for Custom so that reading the field back does not overwrite this choice. The
// label is refreshed because Password changes what is shown.
void InputField::SetInputType(InputType type) {
    inputType_ = type;
    contentType_ = ContentType::Custom;
    UpdateLabel();
}
void InputField::SetCharacterValidation(CharacterValidation v) {
    validation_ = v;
    contentType_ = ContentType::Custom;
}

// Returns the character to insert, which may differ in case from the one given, or 0 to refuse it.
// When called from Append, the text still contains the selection that the character would replace,
// and pos is the start of that selection.
char32_t InputField::Validate(const std::u32string& t, int pos, char32_t c) const {
    if (validation_ == CharacterValidation::None) return c;
    int n = int(t.size());
    int selMin = std::min(caret_, anchor_), selMax = std::max(caret_, anchor_);
    switch (validation_) {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal: {
        bool startsWithDash = n > 0 && t[0] == U'-';
        // Nothing may go in front of a leading minus: with "-5" and the caret at 0, typing 3 is
        // refused. If the selection covers the minus, it is about to be replaced, so the digit is
        // accepted.
        bool cursorBeforeDash = pos == 0 && startsWithDash;
        bool dashSelected = startsWithDash && selMin == 0 && selMax > 0;
        bool selectionAtStart = selMin == 0;
        if (!cursorBeforeDash || dashSelected) {
            if (IsDigit(c)) return c;
            if (c == U'-' && (pos == 0 || selectionAtStart) && (!startsWithDash || dashSelected))
                return c;
            // One decimal point per text: "1.5" takes no second one.
            if (c == U'.' && validation_ == CharacterValidation::Decimal &&
                t.find(U'.') == std::u32string::npos)
                return c;
        }
        return 0;
    }
    case CharacterValidation::Alphanumeric:
        return IsAsciiLetter(c) || IsDigit(c) ? c : 0;
    case CharacterValidation::Name: {
        char32_t before = pos > 0 && pos <= n ? t[size_t(pos - 1)] : 0;
        char32_t after = pos < n ? t[size_t(pos)] : 0;
        if (IsLetter(c)) {
            // Words start upper case and go on lower case (after an apostrophe either).
            if (IsLower(c) && (pos == 0 || before == U' ')) return ToUpper(c);
            // "JOHN" typed letter by letter becomes "John": J is at position 0 and stays, while O,
            // H and N each follow a letter and are lowered. In "O'M" the M follows an apostrophe
            // and stays upper case.
            if (IsUpper(c) && pos > 0 && before != U' ' && before != U'\'') return ToLower(c);
            return c;
        }
        // A space or apostrophe may not touch another one on either side, which keeps out double
        // spaces; the text also holds at most one apostrophe.
        bool nextToGap = before == U' ' || before == U'\'' || after == U' ' || after == U'\'';
        if (c == U'\'' && t.find(U'\'') == std::u32string::npos && !nextToGap) return c;
        if (c == U' ' && pos != 0 && !nextToGap) return c;
        return 0;
    }
    case CharacterValidation::EmailAddress: {
        if (IsAsciiLetter(c) || IsDigit(c)) return c;
        if (c == U'@') return t.find(U'@') == std::u32string::npos ? c : 0;
        if (kEmailSpecials.find(c) != std::u32string_view::npos) return c;
        if (c == U'.') {
            char32_t before = pos > 0 && pos <= n ? t[size_t(pos - 1)] : U' ';
            char32_t after = pos < n ? t[size_t(pos)] : U'\n';
            return before != U'.' && after != U'.' ? c : 0;
        }
        return 0;
    }
    case CharacterValidation::None:
        break;
    }
    return c;
}

// Listeners run before the label is refreshed, so the label shows whatever text they leave behind.
void InputField::Changed() {
    onValueChanged.Invoke(text());
    UpdateLabel();
}

void InputField::UpdateLabel() {
    if (auto* t = textComponent.get()) {
        // Typed text is shown as typed: no tags.
        if (t->supportRichText()) t->SetSupportRichText(false);
        t->SetText(displayText());
    }
    // The placeholder is visible exactly while the text is empty, focused or not.
    if (auto* p = placeholder.get()) p->SetEnabled(text_.empty());
}

// Removes the selected range and puts the caret at its start. Returns false when nothing is
// selected. It raises no event, so the caller must call Changed once its edit is complete.
bool InputField::DeleteSelection() {
    if (caret_ == anchor_) return false;
    int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
    text_.erase(size_t(lo), size_t(hi - lo));
    caret_ = anchor_ = lo;
    return true;
}

void InputField::Insert(char32_t c) {
    if (readOnly) return;
    // The selection goes first, which makes room under the limit: with limit 5 and two letters of
    // "hello" selected, the text drops to 3 and the new character makes it 4. With no selection
    // the full text refuses the character.
    bool deleted = DeleteSelection();
    if (characterLimit_ > 0 && int(text_.size()) >= characterLimit_) {
        if (deleted) Changed();
        return;
    }
    text_.insert(size_t(caret_), 1, c);
    caret_ = anchor_ = caret_ + 1;
    Changed();
}

// The gate for typed and pasted characters. Control characters are dropped apart from newline and
// tab, which then depend on the line type: a newline needs MultiLineNewline, a tab any multi-line
// type.
void InputField::Append(char32_t c) {
    if (readOnly) return;
    if (c == U'\r') c = U'\n';
    if (c == 0 || c == 0x7F || (c < 0x20 && c != U'\n' && c != U'\t')) return;
    if (c == U'\n' && lineType_ != LineType::MultiLineNewline) return;
    if (c == U'\t' && lineType_ == LineType::SingleLine) return;
    // Insert deletes the selection before inserting, so the character will land at the selection's
    // lower end; that is the position the validator must judge.
    int pos = std::min(caret_, anchor_);
    if (onValidateInput)
        c = onValidateInput(text(), pos, c);
    else
        c = Validate(text_, pos, c);
    if (c) Insert(c);
}

// Pasted text goes in one character at a time, so refused characters are skipped while the rest
// still arrive, and onValueChanged fires per inserted character.
void InputField::Append(const std::u32string& s) {
    for (char32_t c : s)
        Append(c);
}

// With a selection, one press removes just the selected range and not the character before it.
void InputField::Backspace() {
    if (readOnly) return;
    if (DeleteSelection()) {
        Changed();
        return;
    }
    if (caret_ <= 0) return;
    text_.erase(size_t(caret_ - 1), 1);
    caret_ = anchor_ = caret_ - 1;
    Changed();
}

void InputField::ForwardSpace() {
    if (readOnly) return;
    if (DeleteSelection()) {
        Changed();
        return;
    }
    if (caret_ >= int(text_.size())) return;
    text_.erase(size_t(caret_), 1);
    // The caret stays put, since the character removed was after it.
    Changed();
}

// Applies one key press and returns Finish when the edit should end; closing the field is left to
// OnUpdateSelected. Plain letters do nothing here, because their characters come as separate text
// events.
InputField::EditState InputField::KeyPressed(KeyCode key, uint32_t mods) {
    bool ctrl = (mods & (kModControl | kModCommand)) != 0;
    bool shift = (mods & kModShift) != 0;
    int n = int(text_.size());
    // With Shift held the anchor stays behind, so the selection grows or shrinks; otherwise both
    // ends move together and the selection is dropped.
    auto moveTo = [&](int pos) {
        caret_ = std::clamp(pos, 0, n);
        if (!shift) anchor_ = caret_;
    };
    // Skips the gap and then the word before it: in "foo bar", 7 goes to 4 and 4 goes to 0.
    // wordRight skips the word and then the gap, so 0 goes to 4, the start of the next word.
    auto wordLeft = [&](int from) {
        int p = from;
        while (p > 0 && !IsWordChar(text_[size_t(p - 1)]))
            --p;
        while (p > 0 && IsWordChar(text_[size_t(p - 1)]))
            --p;
        return p;
    };
    auto wordRight = [&](int from) {
        int p = from;
        while (p < n && IsWordChar(text_[size_t(p)]))
            ++p;
        while (p < n && !IsWordChar(text_[size_t(p)]))
            ++p;
        return p;
    };
    switch (key) {
    case KeyCode::Backspace:
        Backspace();
        break;
    case KeyCode::Delete:
        ForwardSpace();
        break;
    case KeyCode::Home:
        moveTo(0);
        break;
    case KeyCode::End:
        moveTo(n);
        break;
    case KeyCode::LeftArrow:
        // Without Shift, an arrow first collapses the selection to the end it points at: with 2 to
        // 5 selected, Left gives 2 and Right gives 5.
        if (!shift && caret_ != anchor_)
            caret_ = anchor_ = std::min(caret_, anchor_);
        else
            moveTo(ctrl ? wordLeft(caret_) : caret_ - 1);
        break;
    case KeyCode::RightArrow:
        if (!shift && caret_ != anchor_)
            caret_ = anchor_ = std::max(caret_, anchor_);
        else
            moveTo(ctrl ? wordRight(caret_) : caret_ + 1);
        break;
    case KeyCode::UpArrow:
        if (!multiLine()) moveTo(0);
        break;
    case KeyCode::DownArrow:
        if (!multiLine()) moveTo(n);
        break;
    case KeyCode::A:
        if (ctrl) SelectAll();
        break;
    case KeyCode::C:
        if (ctrl && inputType_ != InputType::Password) Clipboard::SetText(selectedText());
        break;
    case KeyCode::X:
        // Password text never goes to the clipboard, though Ctrl+X still deletes the selection.
        if (ctrl && inputType_ != InputType::Password) Clipboard::SetText(selectedText());
        if (ctrl && !readOnly && DeleteSelection()) Changed();
        break;
    case KeyCode::V:
        if (ctrl) Append(utf8::Decode(Clipboard::GetText()));
        break;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
        if (lineType_ != LineType::MultiLineNewline) return EditState::Finish;
        // Goes through Append so that readOnly and the validator apply to the newline as well.
        Append(U'\n');
        break;
    case KeyCode::Escape:
        canceled_ = true;
        return EditState::Finish;
    default:
        break;
    }
    return EditState::Continue;
}

void InputField::OnUpdateSelected(BaseEventData& e) {
    if (!focused_) return;
    // Runs once per frame. Without this, a second call in the same frame would type the same
    // events again.
    if (lastFrame_ == Time::frameCount()) return;
    lastFrame_ = Time::frameCount();
    Ref<InputField> self(this);
    for (const InputEvent& ev : Input::frameEvents()) {
        // Listeners called from the edits can destroy or unfocus this field, so both are checked
        // before each event. The reference must be tested first, as focused_ can't be read once
        // the object is gone.
        if (!self || !focused_) break;
        if (ev.type == InputEventType::KeyDown) {
            if (KeyPressed(ev.key, ev.modifiers) == EditState::Finish) {
                // Must be read before DeactivateInputField, which clears canceled_. That call
                // raises onEndEdit, so self is tested again before onSubmit.
                bool submit = !canceled_;
                DeactivateInputField();
                if (self && submit) onSubmit.Invoke(text());
                break;
            }
        } else if (ev.type == InputEventType::Text) {
            Append(utf8::Decode(ev.text));
        }
    }
    e.Use();
}

// Does nothing on a field that is already focused, so the select and click handlers can both call
// it without losing the saved text or the caret.
void InputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
    focused_ = true;
    canceled_ = false;
    original_ = text_;
    // Input already applied this frame (the press that focused the field) is not typing.
    lastFrame_ = Time::frameCount();
    if (onFocusSelectAll)
        SelectAll();
    else
        caret_ = anchor_ = int(text_.size());
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the events below, so a listener that deactivates the field again returns at
    // once and onEndEdit is not raised twice.
    focused_ = false;
    // After Escape the saved text comes back, and onValueChanged fires if that alters the text.
    // onEndEdit follows in either case, with the final text.
    if (canceled_ && text_ != original_) {
        text_ = original_;
        Clamp();
        onValueChanged.Invoke(text());
    }
    canceled_ = false;
    anchor_ = caret_;
    UpdateLabel();
    onEndEdit.Invoke(text());
}

void InputField::SetCaretPosition(int pos) {
    caret_ = anchor_ = std::clamp(pos, 0, int(text_.size()));
}

void InputField::SetSelection(int anchor, int focus) {
    int n = int(text_.size());
    anchor_ = std::clamp(anchor, 0, n);
    caret_ = std::clamp(focus, 0, n);
}

void InputField::SelectAll() {
    anchor_ = 0;
    caret_ = int(text_.size());
}

std::string InputField::selectedText() const {
    int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
    return utf8::Encode(std::u32string_view(text_).substr(size_t(lo), size_t(hi - lo)));
}

// Maps a screen point to a caret position. Without a text component it gives the end of the text,
// and when the point can't be projected onto the rectangle the caret stays where it is.
int InputField::IndexAt(glm::vec2 screen, const Camera* camera) const {
    Text* t = textComponent.get();
    if (!t || !t->rectTransform()) return int(text_.size());
    glm::vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*t->rectTransform(), screen,
                                                                  camera, &local))
        return caret_;
    const auto& lines = t->lines();
    const auto& glyphs = t->glyphs();
    if (lines.empty()) return 0;
    // The line under the point (the first or last one when above or below them all).
    size_t li = lines.size() - 1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (local.y >= lines[i].top - lines[i].height) {
            li = i;
            break;
        }
    const TextLine& line = lines[li];
    int end = li + 1 < lines.size() ? lines[li + 1].startIndex : int(text_.size());
    if (li + 1 < lines.size() && end > line.startIndex) --end; // before the break
    for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        const TextGlyph& gl = glyphs[size_t(g)];
        // The caret goes to the nearer side of a glyph: with origin 10 and advance 8 the middle is
        // 14, so x 13 lands before the glyph and x 14 goes on to the next.
        if (local.x < gl.origin.x + gl.advance * 0.5f) return gl.index;
    }
    return std::clamp(end, 0, int(text_.size()));
}

bool InputField::MayDrag(const PointerEventData& e) const {
    return isActiveAndEnabled() && IsInteractable() &&
           e.button == PointerEventData::InputButton::Left && textComponent;
}

void InputField::OnPointerDown(PointerEventData& e) {
    if (!MayDrag(e)) return;
    // Read before the base call, which may focus the field.
    bool hadFocus = focused_;
    Selectable::OnPointerDown(e); // selects, which focuses
    // A press on a focused field places the caret (a fresh focus keeps its select-all).
    if (hadFocus) SetCaretPosition(IndexAt(e.position, e.pressEventCamera()));
    UpdateLabel();
    e.Use();
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

// A drag selects text only if the field already has focus when the drag starts.
void InputField::OnBeginDrag(PointerEventData& e) {
    dragging_ = MayDrag(e) && focused_;
}

void InputField::OnDrag(PointerEventData& e) {
    if (!dragging_ || !MayDrag(e)) return;
    // Moves the caret alone; the anchor left by the press marks the other end of the selection.
    caret_ = IndexAt(e.position, e.pressEventCamera());
    e.Use();
}

void InputField::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

void InputField::OnSubmit(BaseEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (!focused_) ActivateInputField();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Clamp();
    UpdateLabel();
}

// Ends a running edit first, so onEndEdit is still raised when the field is disabled.
void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Serialize(PrefabArchive& ar) {
    Selectable::Serialize(ar);
    ar.Field("textComponent", textComponent);
    ar.Field("placeholder", placeholder);
    std::string t = text();
    ar.Field("text", t);
    ar.Field("characterLimit", characterLimit_);
    ar.Field("contentType", contentType_);
    ar.Field("lineType", lineType_);
    ar.Field("inputType", inputType_);
    ar.Field("characterValidation", validation_);
    ar.Field("readOnly", readOnly);
    ar.Field("onFocusSelectAll", onFocusSelectAll);
    ar.Field("caretBlinkRate", caretBlinkRate);
    ar.Field("caretWidth", caretWidth);
    ar.Field("selectionColor", selectionColor);
    int asterisk = int(asteriskChar);
    ar.Field("asteriskChar", asterisk);
    if (ar.reading()) {
        asteriskChar = char32_t(asterisk);
        // Applied after the separate fields are read, so a preset wins over stored line, input and
        // validation values that disagree with it.
        if (contentType_ != ContentType::Custom) SetContentType(contentType_);
        text_.clear();
        // Comes last because filtering depends on the limit, line type and validation read above.
        // Loading raises no onValueChanged.
        SetTextInternal(t, false);
    }
}

} // namespace engine
