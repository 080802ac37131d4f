// The text of one source line in 16 bytes. A source holds a line for every line of every file
// and expansion, and most lines are short: a text of up to 15 bytes lies in the object itself,
// a longer one in a heap block of its own size. The text is a value with the reading calls of
// std::string; it changes only as a whole (assignment, Prepend), which is all a line needs.
// A zero always follows the bytes, so c_str() needs no copy.
//
// The object also holds one pointer for its owner, the attachment: a line keeps its rare notes
// there instead of in a word of its own. A text of up to 6 bytes keeps it in the object beside
// itself (the line after each include of a header carries a name, and such lines are often
// short), a longer one in a word in front of the text in its heap block; a block without an
// attachment holds the text alone, which for most lines is a smaller allocation. The attachment
// belongs to the object, not to the text: it is never copied or moved with the text, it stays
// when the text changes, and the owner frees what it points to before the object goes.
#pragma once
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace qor {

class LineText {
public:
    static constexpr size_t npos = std::string_view::npos;
    // Bytes that lie in the object; the last byte of the object tells how many are free.
    static constexpr size_t InlineCapacity = 15;
    // Bytes that lie in the object beside an attachment.
    static constexpr size_t AttachedInlineCapacity = 6;

    LineText() noexcept { SetInlineSize(0); }
    LineText(std::string_view text) { Init(text); }
    // For a text inside a larger buffer, of which `readable` bytes from the text's start may be
    // read: a short text then comes over in one move of the object's size instead of a copy of
    // its own length.
    LineText(std::string_view text, size_t readable) {
        if (text.size() <= InlineCapacity && readable >= sizeof bytes_) {
            std::memcpy(bytes_, text.data(), sizeof bytes_);
            SetInlineSize(text.size());
        } else {
            Init(text);
        }
    }
    LineText(const char* text) { Init(text); }
    LineText(const std::string& text) { Init(text); }
    LineText(const LineText& other) {
        if (other.Special())
            Init(other.View());
        else
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
    // Takes the other's heap block unless an attachment holds it there; then it copies.
    LineText(LineText&& other);
    LineText& operator=(const LineText& other) {
        if (!Special() && !other.Special()) {
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            return *this;
        }
        return assign(other.View());
    }
    LineText& operator=(LineText&& other);
    LineText& operator=(std::string_view text) { return assign(text); }
    LineText& operator=(const char* text) { return assign(text); }
    LineText& operator=(const std::string& text) { return assign(text); }
    ~LineText() { Release(); }

    // The text may lie in this object.
    LineText& assign(std::string_view text);
    void clear() { *this = LineText(); }
    // The character in front of the text.
    void Prepend(char c);

    // Null until set; setting one moves a text of up to 6 bytes within the object and a longer
    // one into a heap block with room for it, clearing it moves a text of up to 15 bytes back
    // (a view into the text goes stale either way).
    void* Attachment() const {
        const unsigned char mark = Mark();
        if (!(mark & (HeapMark | AttachedMark))) // most lines have none: one look
            return nullptr;
        if (mark & HeapMark)
            return mark & AttachedMark ? *AttachmentSlot() : nullptr;
        return ObjectPointer();
    }
    void SetAttachment(void* attachment);

    size_t size() const {
        const unsigned char mark = Mark();
        if (mark <= InlineCapacity)
            return InlineCapacity - mark;
        return mark & HeapMark ? HeapSize() : mark & ~AttachedMark;
    }
    bool empty() const { return size() == 0; }
    const char* data() const {
        const unsigned char mark = Mark();
        if (mark <= InlineCapacity)
            return bytes_;
        return mark & HeapMark ? HeapData() : bytes_ + AttachedTextOffset;
    }
    const char* c_str() const { return data(); }
    std::string_view View() const {
        const unsigned char mark = Mark();
        if (mark <= InlineCapacity)
            return std::string_view(bytes_, InlineCapacity - mark);
        if (mark & HeapMark)
            return std::string_view(HeapData(), HeapSize());
        return std::string_view(bytes_ + AttachedTextOffset, mark & ~AttachedMark);
    }
    operator std::string_view() const { return View(); }
    // A copy: callers that take a std::string keep taking the text unchanged.
    operator std::string() const { return std::string(View()); }
    std::string str() const { return std::string(View()); }

    char operator[](size_t index) const { return data()[index]; }

    size_t find(char c, size_t from = 0) const { return View().find(c, from); }
    size_t find(std::string_view text, size_t from = 0) const { return View().find(text, from); }
    size_t rfind(char c, size_t from = npos) const { return View().rfind(c, from); }
    size_t rfind(std::string_view text, size_t from = npos) const { return View().rfind(text, from); }
    // A copy, as std::string::substr gives one.
    std::string substr(size_t from, size_t count = npos) const { return std::string(View().substr(from, count)); }
    bool starts_with(std::string_view prefix) const { return View().starts_with(prefix); }

    friend bool operator==(const LineText& a, const LineText& b) { return a.View() == b.View(); }
    friend bool operator==(const LineText& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const LineText& a, const char* b) { return a.View() == b; }
    friend bool operator==(const LineText& a, const std::string& b) { return a.View() == b; }
    friend std::string operator+(const std::string& a, const LineText& b) { return Joined(a, b.View()); }
    friend std::string operator+(const char* a, const LineText& b) { return Joined(a, b.View()); }
    friend std::string operator+(const LineText& a, std::string_view b) { return Joined(a.View(), b); }

private:
    // The two texts in one string, made at its full size at once.
    static std::string Joined(std::string_view a, std::string_view b) {
        std::string joined;
        joined.reserve(a.size() + b.size());
        joined.append(a).append(b);
        return joined;
    }

    // The last byte: InlineCapacity minus the inline size (so a full inline text ends in a
    // zero); HeapMark for a text in a heap block, which keeps the text's address in bytes 0-7
    // and its size in bytes 8-11, with AttachedMark when the block has the attachment's word in
    // front of the text; or AttachedMark plus the size for a text beside an attachment in the
    // object, which keeps the attachment in bytes 0-7 and the text from byte 8.
    static constexpr unsigned char HeapMark = 0x80;
    static constexpr unsigned char AttachedMark = 0x40;
    static constexpr size_t AttachedTextOffset = 8;
    static_assert(AttachedTextOffset + AttachedInlineCapacity < InlineCapacity, "room for the zero behind");

    unsigned char Mark() const { return static_cast<unsigned char>(bytes_[InlineCapacity]); }
    bool OnHeap() const { return (Mark() & HeapMark) != 0; }
    bool AttachedInline() const { return (Mark() & (HeapMark | AttachedMark)) == AttachedMark; }
    // In a heap block or beside an attachment: a copy cannot take the bytes as they are.
    bool Special() const { return (Mark() & (HeapMark | AttachedMark)) != 0; }
    void* ObjectPointer() const {
        void* pointer;
        std::memcpy(&pointer, bytes_, sizeof pointer);
        return pointer;
    }
    char* HeapData() const { return static_cast<char*>(ObjectPointer()); }
    // The word in front of the text of a heap block made with one.
    void** AttachmentSlot() const { return reinterpret_cast<void**>(HeapData()) - 1; }
    void* HeapBlock() const { return Mark() & AttachedMark ? static_cast<void*>(AttachmentSlot()) : HeapData(); }
    size_t HeapSize() const {
        uint32_t size;
        std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
        return size;
    }
    void SetInlineSize(size_t size) {
        bytes_[size] = '\0';
        bytes_[InlineCapacity] = static_cast<char>(InlineCapacity - size);
    }
    // Fills a fresh object (one that holds no heap block).
    void Init(std::string_view text) {
        if (text.size() > InlineCapacity) {
            InitHeap(text, nullptr);
            return;
        }
        if (!text.empty()) // an empty view may hold no pointer
            std::memcpy(bytes_, text.data(), text.size());
        SetInlineSize(text.size());
    }
    void InitHeap(std::string_view text, void* attachment);
    // Fills a fresh object with a text of up to AttachedInlineCapacity bytes beside the attachment.
    void InitAttached(std::string_view text, void* attachment);
    // The text in place of the current one, with the given attachment.
    void Replace(std::string_view text, void* attachment);
    void Release() {
        if (OnHeap())
            ::operator delete(HeapBlock());
    }

    alignas(8) char bytes_[16];
};

static_assert(sizeof(LineText) == 16, "a line text is two words");

std::ostream& operator<<(std::ostream& out, const LineText& text);

} // namespace qor
