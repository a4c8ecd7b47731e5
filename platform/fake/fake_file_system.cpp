/*
 * Stores folders and files side by side in one sorted map from normalised path to node. There is
 * no tree: Parent and IsUnder work out the relations from the path text, so paths must go through
 * Normal before they are compared or looked up. Adding a node also adds its parent folders, and
 * deleting or renaming one takes everything under it along. lock_ guards the map and is not
 * recursive, so a method holding it must not call another that takes it.
 */
#include "platform/fake/fake_file_system.h"

#include <algorithm>
#include <cstring>

namespace quivan {

namespace {

// Owns a copy of the node, so deleting, renaming or replacing the file later does not disturb an
// open reader.
class FakeFileReader : public FileReader {
public:
    explicit FakeFileReader(FakeFileSystem::Node node) : node_(std::move(node)) {}
    uint64_t Size() const override { return node_.size; }
    int64_t Read(uint8_t* buffer, size_t capacity) override {
        // With size 10 and readable 4, reads yield 4 bytes and then 0, while Size still says 10.
        // position_ cannot pass the limit, as count is never more than what is left.
        uint64_t left = node_.readable.value_or(node_.size) - position_;
        size_t count = static_cast<size_t>(std::min<uint64_t>(left, capacity));
        for (size_t i = 0; i < count; ++i) {
            uint64_t at = position_ + i;
            buffer[i] = at < node_.content.size() ? node_.content[at] : 0;
        }
        position_ += count;
        return static_cast<int64_t>(count);
    }

private:
    FakeFileSystem::Node node_;
    uint64_t position_ = 0;
};

// True at any depth below the folder, but not for the folder itself. The test for the separator
// keeps "/ab" from counting as under "/a".
bool IsUnder(const std::u16string& path, const std::u16string& folder) {
    if (folder == u"/")
        return path.size() > 1 && path[0] == u'/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == u'/';
}

}  // namespace

std::u16string FakeFileSystem::Normal(const std::u16string& path) {
    std::u16string result;
    for (char16_t c : path) {
        if (c == u'\\')
            c = u'/';
        if (c == u'/' && !result.empty() && result.back() == u'/')
            continue;
        result += c;
    }
    // The size test keeps a lone "/" from becoming empty.
    if (result.size() > 1 && result.back() == u'/')
        result.pop_back();
    return result;
}

// "C:/a" gives "C:", "/a" gives "/", and a root such as "C:" or "/" gives an empty string.
std::u16string FakeFileSystem::Parent(const std::u16string& normal) {
    auto slash = normal.rfind(u'/');
    if (slash == std::u16string::npos)
        return {};
    // If "/" were its own parent, the walk in AddFolder would never end.
    if (slash == 0)
        return normal.size() > 1 ? u"/" : u"";
    return normal.substr(0, slash);
}

void FakeFileSystem::AddDrive(const DriveInfo& drive) {
    drives_.push_back(drive);
    AddFolder(drive.root);
}

void FakeFileSystem::AddFolder(const std::u16string& path) {
    std::u16string normal = Normal(path);
    std::lock_guard lock(lock_);
    // Walks up to the root. A node that already exists keeps its other fields and is marked as a
    // folder.
    for (std::u16string at = normal; !at.empty(); at = Parent(at)) {
        Node& node = nodes_[at];
        node.is_folder = true;
    }
}

void FakeFileSystem::AddFile(const std::u16string& path, std::vector<uint8_t> content) {
    Node node;
    node.size = content.size();
    node.content = std::move(content);
    AddNode(path, std::move(node));
}

void FakeFileSystem::AddNode(const std::u16string& path, Node node) {
    std::u16string normal = Normal(path);
    // Must come before the lock, since AddFolder takes lock_ itself.
    if (std::u16string parent = Parent(normal); !parent.empty())
        AddFolder(parent);
    std::lock_guard lock(lock_);
    nodes_[normal] = std::move(node);
}

bool FakeFileSystem::Exists(const std::u16string& path) const {
    std::lock_guard lock(lock_);
    return nodes_.count(Normal(path)) > 0;
}

bool FakeFileSystem::ListDrives(std::vector<DriveInfo>& drives) {
    if (fail_drives_)
        return false;
    drives.insert(drives.end(), drives_.begin(), drives_.end());
    return true;
}

bool FakeFileSystem::ListFolder(const std::u16string& path, std::vector<FolderEntry>& entries) {
    std::u16string folder = Normal(path);
    std::lock_guard lock(lock_);
    auto found = nodes_.find(folder);
    if (found == nodes_.end() || !found->second.is_folder)
        return false;
    FolderEntry dot;
    dot.attributes = kAttributeFolder;
    dot.name = u".";
    entries.push_back(dot);
    dot.name = u"..";
    entries.push_back(dot);
    for (const auto& [name, node] : nodes_) {
        // Only direct children: listing "/a" takes "/a/b" but not "/a/b/c", whose parent is
        // "/a/b".
        if (!IsUnder(name, folder) || Parent(name) != folder)
            continue;
        FolderEntry entry;
        entry.name = name.substr(name.rfind(u'/') + 1);
        // Attributes set by the test are passed on unchanged, so a folder with its own attributes
        // needs kAttributeFolder among them.
        entry.attributes = node.attributes != 0 ? node.attributes
                           : node.is_folder     ? kAttributeFolder
                                                : kAttributeNormal;
        entry.creation_time = node.creation_time;
        entry.access_time = node.access_time;
        entry.write_time = node.write_time;
        entry.size = node.is_folder ? 0 : node.size;
        entries.push_back(std::move(entry));
    }
    return true;
}

std::unique_ptr<FileReader> FakeFileSystem::OpenForReading(const std::u16string& path) {
    std::lock_guard lock(lock_);
    auto found = nodes_.find(Normal(path));
    if (found == nodes_.end() || found->second.is_folder)
        return nullptr;
    return std::make_unique<FakeFileReader>(found->second);
}

bool FakeFileSystem::DeleteTree(const std::u16string& path) {
    std::u16string target = Normal(path);
    std::lock_guard lock(lock_);
    // A root has no parent and is refused before anything is erased.
    if (Parent(target).empty() || nodes_.erase(target) == 0)
        return false;
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        it = IsUnder(it->first, target) ? nodes_.erase(it) : std::next(it);
    }
    return true;
}

bool FakeFileSystem::Rename(const std::u16string& from, const std::u16string& to) {
    std::u16string source = Normal(from);
    std::u16string target = Normal(to);
    std::lock_guard lock(lock_);
    // Nothing is overwritten; renaming a path to itself fails too, because the target exists.
    if (source.empty() || target.empty() || nodes_.count(target) || !nodes_.count(source)) {
        return false;
    }
    std::u16string parent = Parent(target);
    // A folder cannot move into itself: "/a" to "/a/b" is refused.
    if (parent.empty() || !nodes_.count(parent) || IsUnder(target, source))
        return false;
    std::map<std::u16string, Node> moved;
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        if (it->first == source || IsUnder(it->first, source)) {
            // Swaps the front of the path: renaming "/a" to "/b" turns "/a/x" into "/b" plus "/x".
            moved[target + it->first.substr(source.size())] = std::move(it->second);
            it = nodes_.erase(it);
        } else {
            ++it;
        }
    }
    // merge would leave out paths already present, but there are none: the target was absent, and
    // nodes are only added together with their parents.
    nodes_.merge(moved);
    return true;
}

}  // namespace quivan
