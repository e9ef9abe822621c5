// SafeSave: the one way every save of the program replaces a file.  The new
// content goes to a temporary file beside the file it replaces and is
// renamed over it only when all of it was written, so a failed writer
// leaves the old file as it was.  rename(2) would replace whatever the name
// is, so the target is looked at first: a name that exists and is not a
// regular file (a device, a folder, a FIFO, a socket) is refused, and a
// symbolic link is followed, so the file it names is replaced and the link
// kept.  A file that may not be written stays as it is too.
//
// A file that holds a secret (an object reference, which lets whoever
// reads it command the program) is saved owner-only instead: its name is
// replaced, a link included (the secret must not land where someone else
// points it), and the new file is readable by its owner only.
#ifndef KV_CORE_SAFESAVE_H
#define KV_CORE_SAFESAVE_H

#include <string>

class SafeSave {
public:
    // A plain value: whoever opens a save commits or abandons it (a copy
    // names the same temporary file).
    SafeSave() = default;

    // How a save treats the name it is given.
    enum class Policy {
        Document,  // links followed, the replaced file's permissions kept
        OwnerOnly  // the name itself replaced (a link too), owner-only permissions
    };

    // Starts a save over path: resolves the file to replace and creates the
    // temporary file beside it (keeping the old file's permissions, or
    // owner-only ones).
    // Answers the temporary file's open descriptor (the caller owns it and
    // closes it before Commit), or -1 with Error() saying why.
    int Open(const std::string& path, Policy policy = Policy::Document);
    // Puts the temporary file in place of the target; false with Error()
    // when that failed (the temporary file is then removed).
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Abandon();

    bool IsOpen() const { return !temp.empty(); }
    const std::string& Temp() const { return temp; }
    // The file that Commit replaces: the path, or the file its links name.
    const std::string& Target() const { return target; }
    // Why the last Open or Commit failed, in words for the user.
    const std::string& Error() const { return error; }

    // The regular file that a save to path writes (through symbolic links),
    // or false with a reason: path exists and is not a regular file, or may
    // not be written.
    static bool ResolveTarget(const std::string& path, std::string& target, std::string& reason);

private:
    // The name Open and Commit replace under policy, or false with a reason.
    bool Resolve(const std::string& path, std::string& resolved, std::string& reason) const;

    Policy policy = Policy::Document;
    std::string target;
    std::string temp;
    std::string error;
};

#endif
