#pragma once
// InputField: a line (or box) of editable text. Pressing it focuses it (selecting all its
// text); while focused it takes the typed text and the editing keys: Backspace, Delete,
// arrows (with Shift to select, Ctrl for words), Home, End, Ctrl+A/C/X/V. Return ends a
// single-line edit (onEndEdit, then onSubmit), Escape ends it and restores the text from
// before. The content type validates what can be typed (numbers, names, e-mail addresses)
// and the password types show asterisks. Positions count characters (code points).
#include <functional>
#include <string>

#include "engine/input/KeyCode.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Text;

class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerClickHandler,
                   public ISubmitHandler {
public:
    enum class ContentType {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
    enum class InputType { Standard = 0, AutoCorrect = 1, Password = 2 };
    enum class CharacterValidation {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5,
    };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;
    UIEvent<const std::string&> onSubmit;
    // Replaces the content type's validation: returns the character to insert (0: none)
    // for CHARACTER typed at INDEX of TEXT.
    std::function<char32_t(const std::string& text, int index, char32_t character)> onValidateInput;
    char32_t asteriskChar = U'*';
    bool readOnly = false;
    bool onFocusSelectAll = true;
    float caretBlinkRate = 0.85f;
    int caretWidth = 1;
    Color selectionColor{0.6588235f, 0.8078431f, 1, 0.7529412f};

    std::string text() const;
    void SetText(const std::string& text) { SetTextInternal(text, true); }
    void SetTextWithoutNotify(const std::string& text) { SetTextInternal(text, false); }
    // What the text component shows (asterisks for passwords).
    std::string displayText() const;

    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);
    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType type);
    LineType lineType() const { return lineType_; }
    void SetLineType(LineType type);
    InputType inputType() const { return inputType_; }
    void SetInputType(InputType type);
    CharacterValidation characterValidation() const { return validation_; }
    void SetCharacterValidation(CharacterValidation v);
    bool multiLine() const { return lineType_ != LineType::SingleLine; }

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    int caretPosition() const { return caret_; }
    void SetCaretPosition(int pos);
    int selectionAnchorPosition() const { return anchor_; }
    int selectionFocusPosition() const { return caret_; }
    void SetSelection(int anchor, int focus);
    void SelectAll();
    std::string selectedText() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnUpdateSelected(BaseEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnSubmit(BaseEventData& e) override;

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(PrefabArchive& archive) override;

private:
    enum class EditState { Continue, Finish };
    void SetTextInternal(const std::string& text, bool notify);
    EditState KeyPressed(KeyCode key, uint32_t modifiers);
    void Append(char32_t c);
    void Append(const std::u32string& s);
    void Insert(char32_t c);
    bool DeleteSelection();
    void Backspace();
    void ForwardSpace();
    char32_t Validate(const std::u32string& text, int pos, char32_t c) const;
    int IndexAt(glm::vec2 screen, const Camera* camera) const;
    void Changed();
    void UpdateLabel();
    void Clamp();
    bool MayDrag(const PointerEventData& e) const;

    std::u32string text_;
    std::u32string original_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    InputType inputType_ = InputType::Standard;
    CharacterValidation validation_ = CharacterValidation::None;
    bool focused_ = false;
    bool canceled_ = false;
    bool dragging_ = false;
    int caret_ = 0;  // the moving end of the selection
    int anchor_ = 0; // the fixed end
    int lastFrame_ = -1;
};

} // namespace engine
