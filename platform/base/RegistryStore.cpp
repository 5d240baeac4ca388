/*
 * Keeps a tree of keys, each holding named string or 32-bit values, in one text file, and writes
 * the whole file again after each change. Key and value names are matched without regard to ASCII
 * case through folded indexes in each Node, while the first spelling is kept and written back.
 * Every change passes through Impl::Mutate: outside a Change it edits a copy that replaces the
 * tree only after the file was saved, so a failed save leaves memory as it was; inside a Change it
 * edits the tree directly, and Change saves once or restores its snapshot. A recursive mutex
 * guards the tree within the process, and ChangeInTurn adds a folder lock so that processes reload
 * and save in turn.
 */
#include "platform/base/RegistryStore.h"

#include "platform/base/ComError.h"
#include "platform/base/FileIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

// The file is line-oriented text. The first line is the format header; every key is one line
// holding its whole path as quoted parts, followed by the lines of its values:
//
//   ZARVIK-REGISTRY 1
//   key "HKEY_LOCAL_MACHINE" "Software" "Vantrel"
//   value "MRU" dword 0
//   value "Serial" string "A\"12\\3\n"
//
// Texts are quoted; backslash, quote and every byte below 0x20 or 0x7F are escaped, so no name
// or value can break a line. Keys are written parents first, in creation order. Blank lines and
// lines beginning with "#" are ignored when reading.

namespace plat {

namespace {

constexpr const char* kHeader = "ZARVIK-REGISTRY 1";
constexpr const char* kSource = "RegistryStore";

// Folds only ASCII letters, so "SOFTWARE" and "Software" name the same key, while bytes of 0x80
// and above are compared exactly.
char FoldChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Fold(const std::string& s)
{
    std::string r(s);
    for (char& c : r) c = FoldChar(c);
    return r;
}

// One key: its values and subkeys in creation order, with indexes by folded name so that a
// large file loads in linear time.
struct Node {
    std::string name;
    std::vector<std::pair<std::string, RegistryStore::Value>> values;
    std::vector<Node> children;
    std::unordered_map<std::string, size_t> valueIndex;
    std::unordered_map<std::string, size_t> childIndex;

    // Finds a subkey by its folded name through childIndex, so a lookup does not walk the
    // children.
    Node* Child(const std::string& childName)
    {
        auto it = childIndex.find(Fold(childName));
        return it == childIndex.end() ? nullptr : &children[it->second];
    }
    const Node* Child(const std::string& childName) const
    {
        auto it = childIndex.find(Fold(childName));
        return it == childIndex.end() ? nullptr : &children[it->second];
    }
    // Callers check Child first; the index and the vector must stay in step, with each index entry
    // holding the position of its child.
    Node& AddChild(const std::string& childName)
    {
        childIndex.emplace(Fold(childName), children.size());
        children.push_back(Node{childName, {}, {}, {}, {}});
        return children.back();
    }
    // Erasing shifts every later child down by one, so the whole index is rebuilt; removing a key
    // costs time linear in the number of its siblings.
    bool RemoveChild(const std::string& childName)
    {
        auto it = childIndex.find(Fold(childName));
        if (it == childIndex.end()) return false;
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(it->second));
        childIndex.clear();
        for (size_t i = 0; i < children.size(); ++i) childIndex.emplace(Fold(children[i].name), i);
        return true;
    }
    const RegistryStore::Value* FindValue(const std::string& valueName) const
    {
        auto it = valueIndex.find(Fold(valueName));
        return it == valueIndex.end() ? nullptr : &values[it->second].second;
    }
    // Replaces the value of that name in place (keeping the name's first spelling) or adds it.
    void PutValue(const std::string& valueName, RegistryStore::Value value)
    {
        auto it = valueIndex.find(Fold(valueName));
        if (it != valueIndex.end()) {
            values[it->second].second = std::move(value);
            return;
        }
        valueIndex.emplace(Fold(valueName), values.size());
        values.emplace_back(valueName, std::move(value));
    }
    // As with RemoveChild, the index is rebuilt because positions after the erased value have
    // moved.
    bool RemoveValue(const std::string& valueName)
    {
        auto it = valueIndex.find(Fold(valueName));
        if (it == valueIndex.end()) return false;
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(it->second));
        valueIndex.clear();
        for (size_t i = 0; i < values.size(); ++i) valueIndex.emplace(Fold(values[i].first), i);
        return true;
    }
};

[[noreturn]] void RaiseInvalidName(const std::string& key, const std::string& why)
{
    throw ComError(RegistryStore::ErrInvalidName, kSource, "Invalid registry key '" + key + "': " + why);
}

// Splits a key path into its parts, dropping empty ones, and enforces the limits.
std::vector<std::string> SplitKey(const std::string& key)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop runs while start is at most the length, so the last part, which has no backslash
    // after it, is still taken; the length itself becomes its end.
    while (start <= key.size()) {
        size_t end = key.find('\\', start);
        if (end == std::string::npos) end = key.size();
        if (end > start) {
            if (end - start > RegistryStore::MaxKeyNameBytes) RaiseInvalidName(key, "a part is too long");
            parts.push_back(key.substr(start, end - start));
            if (parts.size() > RegistryStore::MaxDepth) RaiseInvalidName(key, "too deep");
        }
        start = end + 1;
    }
    return parts;
}

const Node* FindNode(const Node& root, const std::vector<std::string>& parts)
{
    // No parts means no key, not the root, so KeyExists, SubKeys and ValueNames give false or
    // nothing for an empty path instead of showing the hives.
    if (parts.empty()) return nullptr;
    const Node* node = &root;
    for (const auto& part : parts) {
        node = node->Child(part);
        if (!node) return nullptr;
    }
    return node;
}

Node* FindNode(Node& root, const std::vector<std::string>& parts)
{
    // Uses the const search and removes const from its result, which is allowed because the root
    // it starts from is not const.
    return const_cast<Node*>(FindNode(static_cast<const Node&>(root), parts));
}

// Makes every missing key on the way, so setting a value under A\\B\\C also creates A and A\\B
// when they are missing.
Node& EnsureNode(Node& root, const std::vector<std::string>& parts)
{
    Node* node = &root;
    for (const auto& part : parts) {
        Node* child = node->Child(part);
        node = child ? child : &node->AddChild(part);
    }
    return *node;
}

// ---- writing ----

void AppendQuoted(std::string& out, const std::string& text)
{
    // Escapes quote and backslash, and writes any other byte below 0x20, or 0x7F, as \\x with two
    // upper-case hex digits: byte 0x01 becomes \\x01. Bytes of 0x80 and above are written as they
    // are.
    static const char* hex = "0123456789ABCDEF";
    out += '"';
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// path holds pointers to the names of the keys being written, from the hive down to this node, so
// each key line gets its full path without copying names. It is pushed on entry and popped on
// leaving.
void WriteNode(std::string& out, const Node& node, std::vector<const std::string*>& path)
{
    path.push_back(&node.name);
    out += "key";
    for (const std::string* part : path) {
        out += ' ';
        AppendQuoted(out, *part);
    }
    out += '\n';
    for (const auto& [name, value] : node.values) {
        out += "value ";
        AppendQuoted(out, name);
        if (value.kind == RegistryStore::Value::Kind::DWord) {
            out += " dword " + std::to_string(value.dword) + "\n";
        } else {
            out += " string ";
            AppendQuoted(out, value.text);
            out += '\n';
        }
    }
    // Children are written after the node's own line and values, which keeps parents before
    // children, as the parser requires.
    for (const Node& child : node.children) WriteNode(out, child, path);
    path.pop_back();
}

// The root has no name and is never written; each of its children starts a path of its own.
std::string Serialize(const Node& root)
{
    std::string out = std::string(kHeader) + "\n";
    std::vector<const std::string*> path;
    for (const Node& hive : root.children) WriteNode(out, hive, path);
    return out;
}

// ---- reading ----

class Parser {
public:
    // Holds references to the path and the text, so the parser must not outlive them; LoadTree
    // uses it at once.
    Parser(const std::string& path, const std::string& text) : mPath(path), mText(text) {}

    Node Parse()
    {
        Node root;
        Node* current = nullptr;
        bool sawHeader = false;
        // Each pass takes one line, from mPos to the next newline or to the end of the text.
        // mLineEnd bounds every read in the helpers, and mLine counts from 1 for the messages.
        while (mPos < mText.size()) {
            ++mLine;
            size_t end = mText.find('\n', mPos);
            if (end == std::string::npos) end = mText.size();
            mLineEnd = end;
            if (!sawHeader) {
                // The first line must equal the header exactly, with nothing before or after it on
                // that line; blank lines and comments are not skipped before it.
                if (mText.compare(mPos, end - mPos, kHeader) != 0) Fail("not a registry file (header missing)");
                sawHeader = true;
            } else {
                ParseLine(root, current);
            }
            mPos = end + 1;
        }
        if (!sawHeader) Fail("not a registry file (header missing)");
        return root;
    }

private:
    void ParseLine(Node& root, Node*& current)
    {
        SkipBlanks();
        if (AtLineEnd() || mText[mPos] == '#') return;
        std::string word = Word();
        if (word == "key") {
            std::vector<std::string> parts;
            while (SkipBlanks(), !AtLineEnd()) {
                std::string part = Quoted();
                if (part.empty() || part.find('\\') != std::string::npos || part.size() > RegistryStore::MaxKeyNameBytes)
                    Fail("invalid key name");
                parts.push_back(std::move(part));
                if (parts.size() > RegistryStore::MaxDepth) Fail("key nested too deeply");
            }
            if (parts.empty()) Fail("key without a name");
            // A key line for a key that already exists fails. A key created as the parent of an
            // earlier line counts as existing, so a parent listed after its child is refused,
            // while a child listed without its parent is taken and the parent is made empty.
            if (FindNode(root, parts)) Fail("key listed twice");
            current = &EnsureNode(root, parts);
        } else if (word == "value") {
            if (!current) Fail("value outside a key");
            SkipBlanks();
            std::string name = Quoted();
            SkipBlanks();
            std::string kind = Word();
            RegistryStore::Value value;
            SkipBlanks();
            if (kind == "dword") {
                value.kind = RegistryStore::Value::Kind::DWord;
                value.dword = Number();
            } else if (kind == "string") {
                value.kind = RegistryStore::Value::Kind::String;
                value.text = Quoted();
            } else {
                Fail("unknown value kind '" + kind + "'");
            }
            SkipBlanks();
            if (!AtLineEnd()) Fail("unexpected text after the value");
            // The name is folded before the check, so "Serial" and "SERIAL" under one key count as
            // listed twice.
            if (current->FindValue(name)) Fail("value listed twice");
            current->PutValue(name, std::move(value));
        } else {
            Fail("unknown line '" + word + "'");
        }
        SkipBlanks();
        if (!AtLineEnd()) Fail("unexpected text at the end of the line");
    }

    bool AtLineEnd() const { return mPos >= mLineEnd; }

    void SkipBlanks()
    {
        while (!AtLineEnd() && (mText[mPos] == ' ' || mText[mPos] == '\t' || mText[mPos] == '\r')) ++mPos;
    }

    // Takes lower-case ASCII letters only, so "Key" yields no word and fails.
    std::string Word()
    {
        std::string w;
        while (!AtLineEnd() && mText[mPos] >= 'a' && mText[mPos] <= 'z') w += mText[mPos++];
        if (w.empty()) Fail("a word was expected");
        return w;
    }

    uint32_t Number()
    {
        uint64_t n = 0;
        size_t digits = 0;
        // Digits are counted as well as checked against the maximum, so "4294967296" fails on its
        // value and "00000000001" fails on its eleven digits; the 64-bit sum cannot overflow
        // within ten digits.
        while (!AtLineEnd() && mText[mPos] >= '0' && mText[mPos] <= '9') {
            n = n * 10 + static_cast<uint64_t>(mText[mPos++] - '0');
            if (++digits > 10 || n > 0xFFFFFFFFull) Fail("number out of range");
        }
        if (digits == 0) Fail("a number was expected");
        return static_cast<uint32_t>(n);
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    std::string Quoted()
    {
        if (AtLineEnd() || mText[mPos] != '"') Fail("a quoted text was expected");
        ++mPos;
        std::string s;
        while (true) {
            if (AtLineEnd()) Fail("unterminated text");
            char c = mText[mPos++];
            if (c == '"') return s;
            // Raw control bytes are refused inside quotes, because the writer always escapes them.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Fail("control character in a text");
            if (c != '\\') {
                s += c;
                continue;
            }
            if (AtLineEnd()) Fail("unterminated escape");
            char e = mText[mPos++];
            switch (e) {
            case '\\': s += '\\'; break;
            case '"': s += '"'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'x': {
                // Checks that two characters remain before the line end, so the hex digits are
                // never read from the next line or from past the end of the text.
                if (mLineEnd - mPos < 2) Fail("bad escape");
                int hi = HexDigit(mText[mPos]);
                int lo = HexDigit(mText[mPos + 1]);
                if (hi < 0 || lo < 0) Fail("bad escape");
                s += static_cast<char>(hi * 16 + lo);
                mPos += 2;
                break;
            }
            default: Fail("bad escape");
            }
        }
    }

    // Every parse error has the same number, ErrNotRegistryFile, and its text carries the line
    // number where the error was found.
    [[noreturn]] void Fail(const std::string& why) const
    {
        throw ComError(RegistryStore::ErrNotRegistryFile, kSource,
                       "The registry file '" + mPath + "' is corrupt: line " + std::to_string(mLine) + ": " + why);
    }

    const std::string& mPath;
    const std::string& mText;
    size_t mPos = 0;
    size_t mLineEnd = 0;
    size_t mLine = 0;
};

[[noreturn]] void RaiseIo(const std::string& what, const std::string& path, int err)
{
    throw ComError(RegistryStore::ErrIoFailed, kSource, what + " '" + path + "': " + std::strerror(err));
}

// Reads the file; nullopt when it does not exist. Anything but a readable regular file within
// the size limit raises (a FIFO or device is never waited on or read without end).
std::optional<std::string> ReadFile(const std::string& path)
{
    // The same MaxFileBytes bounds both reading and saving, so any file this code saved can be
    // read back.
    try {
        return ReadFileBounded(path, RegistryStore::MaxFileBytes);
    } catch (const FileError& error) {
        switch (error.GetKind()) {
        case FileError::Kind::System:
            // A missing file is not an error; any other failed call is reported with its errno
            // text. RaiseIo never returns, so this case does not fall through into the next.
            if (error.Errno() == ENOENT) return std::nullopt;
            RaiseIo("Cannot read the registry file", path, error.Errno());
        case FileError::Kind::NotAFile:
            throw ComError(RegistryStore::ErrNotRegistryFile, kSource,
                           "The registry file '" + path + "' is not a regular file");
        // Leaves the switch to raise the size error below.
        case FileError::Kind::TooLarge: break;
        case FileError::Kind::Locked:
        case FileError::Kind::Stopped:
        case FileError::Kind::NotPrivate: throw ComError(RegistryStore::ErrIoFailed, kSource, error.what());
        }
        throw ComError(RegistryStore::ErrNotRegistryFile, kSource,
                       "The registry file '" + path + "' is larger than " +
                           std::to_string(RegistryStore::MaxFileBytes) + " bytes");
    }
}

// "registry" gives ".", "/registry" gives "/", and "/a/b/registry" gives "/a/b".
std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Creates the folders of the store's path when missing (the default location may not exist yet).
void MakeDirectories(const std::string& dir)
{
    if (dir.empty() || dir == "." || dir == "/") return;
    struct stat st {};
    // Anything that already stands at the path stops the recursion; the parents are made before
    // the folder itself.
    if (::stat(dir.c_str(), &st) == 0) return;
    MakeDirectories(DirectoryOf(dir));
    // EEXIST is accepted because another process may make the same folder between the stat and the
    // mkdir.
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) RaiseIo("Cannot create the folder", dir, errno);
}

// Saves the text atomically (see SaveFileAtomically), creating the folders of the path first.
void SaveFile(const std::string& path, const std::string& text)
{
    // Refused before anything is written, so a tree that has grown past the limit raises and the
    // file on disk stays as it was.
    if (text.size() > RegistryStore::MaxFileBytes)
        throw ComError(RegistryStore::ErrIoFailed, kSource,
                       "Cannot save the registry file '" + path + "': it would exceed " +
                           std::to_string(RegistryStore::MaxFileBytes) + " bytes");
    MakeDirectories(DirectoryOf(path));
    // Temporary files of earlier saves that were killed are cleared here, before this save adds
    // its own.
    RemoveAbandonedTemporaries(path);
    try {
        SaveFileAtomically(path, text);
    } catch (const FileError& error) {
        RaiseIo("Cannot save the registry file", path, error.Errno());
    }
}

// A save killed between writing its temporary file and renaming it leaves that file behind; it
// goes with the next load or save once it is provably abandoned. A temporary of a save in
// progress, of another user, or of a process that cannot be seen from here (another PID
// namespace, another computer on a network home) stays.
Node LoadTree(const std::string& path)
{
    RemoveAbandonedTemporaries(path);
    auto text = ReadFile(path);
    // A missing or empty file is an empty store (a caller may hand over a freshly made file).
    if (!text || text->empty()) return Node{};
    return Parser(path, *text).Parse();
}

} // namespace

struct RegistryStore::Impl {
    std::string path;
    Node root;
    // Is 1 while a Change runs and 0 otherwise; Mutate reads it to decide whether to save.
    int changeDepth = 0;
    // Recursive because Change holds the lock while its function calls setters that lock again in
    // Mutate, and ChangeInTurn calls Reload and Change while holding it.
    mutable std::recursive_mutex mutex;

    // Applies one change: straight into the tree inside Change (saved at its end), else to a
    // copy that replaces the tree only once it is saved.
    template <class F>
    auto Mutate(F&& change)
    {
        std::lock_guard lock(mutex);
        // Inside a Change the edit goes straight into the tree and is not saved here; Change saves
        // it, or undoes it from its snapshot.
        if (changeDepth > 0) return change(root);
        Node copy = root;
        auto result = change(copy);
        // A change that reports nothing done, such as creating a key that exists, saves nothing.
        // If SaveFile raises, the copy is dropped and the tree stays as it was.
        if (result) {
            SaveFile(path, Serialize(copy));
            root = std::move(copy);
        }
        return result;
    }
};

RegistryStore::RegistryStore(std::string path) : mImpl(std::make_shared<Impl>())
{
    mImpl->path = std::move(path);
    // A file that cannot be read or parsed makes the constructor raise, so no store exists with a
    // tree that differs from its file.
    mImpl->root = LoadTree(mImpl->path);
}

const std::string& RegistryStore::Path() const
{
    return mImpl->path;
}

bool RegistryStore::KeyExists(const std::string& key) const
{
    auto parts = SplitKey(key);
    std::lock_guard lock(mImpl->mutex);
    return FindNode(mImpl->root, parts) != nullptr;
}

void RegistryStore::CreateKey(const std::string& key)
{
    auto parts = SplitKey(key);
    if (parts.empty()) RaiseInvalidName(key, "empty");
    mImpl->Mutate([&](Node& root) {
        // Gives false for an existing key, so Mutate neither changes nor saves anything.
        if (FindNode(root, parts)) return false;
        EnsureNode(root, parts);
        return true;
    });
}

bool RegistryStore::DeleteKey(const std::string& key)
{
    auto parts = SplitKey(key);
    if (parts.empty()) return false;
    return mImpl->Mutate([&](Node& root) {
        // The parent is the root when the key has one part, so a hive can be deleted; its whole
        // subtree goes with it.
        std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
        Node* parent = parentParts.empty() ? &root : FindNode(root, parentParts);
        return parent != nullptr && parent->RemoveChild(parts.back());
    });
}

std::vector<std::string> RegistryStore::SubKeys(const std::string& key) const
{
    auto parts = SplitKey(key);
    std::lock_guard lock(mImpl->mutex);
    std::vector<std::string> names;
    if (const Node* node = FindNode(mImpl->root, parts))
        for (const Node& child : node->children) names.push_back(child.name);
    return names;
}

std::vector<std::string> RegistryStore::ValueNames(const std::string& key) const
{
    auto parts = SplitKey(key);
    std::lock_guard lock(mImpl->mutex);
    std::vector<std::string> names;
    if (const Node* node = FindNode(mImpl->root, parts))
        for (const auto& value : node->values) names.push_back(value.first);
    return names;
}

std::optional<RegistryStore::Value> RegistryStore::GetValue(const std::string& key, const std::string& name) const
{
    auto parts = SplitKey(key);
    std::lock_guard lock(mImpl->mutex);
    const Node* node = FindNode(mImpl->root, parts);
    if (!node) return std::nullopt;
    const Value* value = node->FindValue(name);
    if (!value) return std::nullopt;
    return *value;
}

void RegistryStore::SetString(const std::string& key, const std::string& name, const std::string& text)
{
    auto parts = SplitKey(key);
    if (parts.empty()) RaiseInvalidName(key, "empty");
    mImpl->Mutate([&](Node& root) {
        // Saves even when the value was already the same, since the change always reports true.
        EnsureNode(root, parts).PutValue(name, Value{Value::Kind::String, text, 0});
        return true;
    });
}

void RegistryStore::SetDWord(const std::string& key, const std::string& name, uint32_t value)
{
    auto parts = SplitKey(key);
    if (parts.empty()) RaiseInvalidName(key, "empty");
    mImpl->Mutate([&](Node& root) {
        EnsureNode(root, parts).PutValue(name, Value{Value::Kind::DWord, {}, value});
        return true;
    });
}

bool RegistryStore::DeleteValue(const std::string& key, const std::string& name)
{
    auto parts = SplitKey(key);
    return mImpl->Mutate([&](Node& root) {
        Node* node = FindNode(root, parts);
        return node != nullptr && node->RemoveValue(name);
    });
}

// A nested Change only runs its function; the outermost one saves once at the end. If the function
// or the save raises, the tree is put back to the snapshot taken before, and changeDepth is reset
// in both paths, so later calls save again.
void RegistryStore::Change(const std::function<void()>& changes)
{
    std::lock_guard lock(mImpl->mutex);
    if (mImpl->changeDepth > 0) {
        changes();
        return;
    }
    Node before = mImpl->root;
    mImpl->changeDepth = 1;
    try {
        changes();
        mImpl->changeDepth = 0;
        SaveFile(mImpl->path, Serialize(mImpl->root));
    } catch (...) {
        mImpl->changeDepth = 0;
        mImpl->root = std::move(before);
        throw;
    }
}

void RegistryStore::ChangeInTurn(const std::function<void()>& changes)
{
    std::lock_guard lock(mImpl->mutex);
    // Inside a change the file is not read again, which would drop the changes made so far.
    if (mImpl->changeDepth > 0) {
        changes();
        return;
    }
    MakeDirectories(DirectoryOf(mImpl->path));
    // Without the lock (a folder that takes none, a holder past the patience) the changes are
    // still made and saved in one piece.
    std::optional<FolderLock> turn;
    try {
        // The lock is on the store's folder, so every process that saves in that folder through
        // ChangeInTurn waits its turn, up to TurnPatienceMs. It is taken before Reload, so the
        // file read cannot change until this save is done.
        turn.emplace(Folder(DirectoryOf(mImpl->path)), std::chrono::milliseconds(TurnPatienceMs));
    } catch (const FileError&) {
    }
    // Reads what other processes saved, so their changes are kept when this save writes the whole
    // file.
    Reload();
    Change(changes);
}

void RegistryStore::Reload()
{
    // The file is read and parsed before the lock is taken; if that raises, the tree stays as it
    // was.
    Node fresh = LoadTree(mImpl->path);
    std::lock_guard lock(mImpl->mutex);
    mImpl->root = std::move(fresh);
}

namespace {

std::mutex gRegistryMutex;
std::optional<std::string> gRegistryPath;
// Holds the store that Registry() hands out, made on the first call and assigned again after each
// SetRegistryPath.
RegistryStore* gRegistry = nullptr; // never freed: references handed out stay valid
bool gRegistryOpen = false;

std::string DefaultRegistryPath()
{
    // Chooses the path in order: the ZARVIK_REGISTRY variable as given, then XDG_CONFIG_HOME, then
    // HOME, then the home folder in the password database, and last the current folder; only the
    // first is taken whole, the others get a fixed path added below them.
    if (const char* env = std::getenv("ZARVIK_REGISTRY"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/zarvik/registry";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    return std::string(home ? home : ".") + "/.config/zarvik/registry";
}

} // namespace

RegistryStore& Registry()
{
    std::lock_guard lock(gRegistryMutex);
    // False at start and after each SetRegistryPath. If opening raises, it stays false, so the
    // next call tries again and any earlier store is left in place.
    if (!gRegistryOpen) {
        RegistryStore store(gRegistryPath ? *gRegistryPath : DefaultRegistryPath());
        // The one object stays in place and takes the newly opened store, so that references
        // to it see the store of the current path.
        if (gRegistry) {
            *gRegistry = store;
        } else {
            gRegistry = new RegistryStore(store);
        }
        gRegistryOpen = true;
    }
    return *gRegistry;
}

void SetRegistryPath(const std::string& path)
{
    std::lock_guard lock(gRegistryMutex);
    gRegistryPath = path;
    // Opens nothing here; the next call of Registry() opens the store at this path.
    gRegistryOpen = false;
}

} // namespace plat
