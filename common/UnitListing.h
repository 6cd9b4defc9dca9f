#pragma once
// The units' own folder listing, as their FTP servers send it: one header
// line "LISTING OF [FOLDER]" (a blank folder part is the unit's top folder),
// then folder lines "[NAME]" and file lines "NAME   SIZE".
//
// Two readers share the rules. The browser mode (the studio's unit FTP
// window) takes the first line as the header whatever it says, and skips
// folder lines without "]" and file lines without a size. The engine mode
// (the network manager's connections) keeps file lines without a size as
// entries with an empty size. In both modes a line that gives no name (a
// folder line without "]" or with only blanks between "[" and "]", a file
// line of blanks and digits) is no entry.
//
// Names from a listing reach FTP commands and local paths, so a name that
// holds "/", "\", a control character, or is "." or "..", makes its line
// unusable in both modes (kind None). The characters of the five bytes the
// ANSI code page leaves unassigned (U+0081, U+008D, U+008F, U+0090, U+009D)
// are no control characters here: they are bytes of the unit's name.
//
// Servers that are not units list in the common forms every FTP client reads:
// Unix "ls -l" lines ("-rw-r--r-- 1 ftp ftp 2024 Jan 01 12:00 LOGO2024",
// "drwxr-xr-x ... SUB") and DOS lines ("01-01-24  12:00PM  <DIR>  SUB").
// ListingReader reads a whole listing: the unit's form after a header line,
// and the common forms first otherwise. A line that starts as an "ls -l" line
// but does not read as one is Unreadable, never an entry under a wrong name.
#include <QString>

namespace unitlisting {

enum class ListingMode { Browser, Engine };

// None: no entry (unusable, nameless, or a line such as "total 12" that names
// nothing). Unreadable: a line in no form the readers know.
enum class LineKind { None, Header, Folder, File, Unreadable };

struct ListingLine {
    LineKind kind = LineKind::None;
    // Header: the folder it names; empty for the top folder and for a folder
    // part without "]".
    QString folder;
    bool topFolder = false; // header with a blank folder part
    // Folder: the line up to and including its first "]". File: the line
    // less its trailing digits, blanks trimmed. Never empty.
    QString name;
    QString size; // File: the trailing decimal digits (engine mode: may be empty)
    // Folder or file of a server listing (not the unit's own form): the name is the
    // server's own, without brackets.
    bool serverForm = false;
};

// The first 10 characters read "LISTING OF", without regard to case.
bool isHeaderLine(const QString& line);
// The header's folder: the part from the 11th character on, trimmed, cut
// after its first "]"; empty when that part is blank (*top set) or has no "]".
QString headerFolder(const QString& line, bool* top = nullptr);
// The run of decimal digits the line ends with (empty when none).
QString trailingDigits(const QString& line);
// The size of a unit's file line: its trailing digits when a blank stands before
// them ("A.OVL   12"); empty otherwise, so that "LOGO2024" keeps its digits.
QString unitLineSize(const QString& line);
// A listing name fit for commands and paths: no "/", "\" or control
// character (but for the five above), and not "." or "..".
bool isSafeListingName(const QString& name);

// One line. firstLine: the browser takes the first line as the header.
ListingLine parseListingLine(const QString& line, ListingMode mode, bool firstLine = false);

// One line of a server listing in the Unix "ls -l" or the DOS form: File or
// Folder (serverForm set), None for a line that names nothing to show (a
// "total" line, ".", "..", a device), Unreadable for a line in neither form.
ListingLine parseServerLine(const QString& line);

// Reads the lines of one listing in order (engine mode).
class ListingReader {
public:
    ListingLine next(const QString& line);
    // The listing started with the unit's header line.
    bool unitForm() const { return unitForm_; }

private:
    bool first_ = true;
    bool unitForm_ = false;
};

} // namespace unitlisting
