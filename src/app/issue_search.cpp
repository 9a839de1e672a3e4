#include "app/issue_search.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/fatal_error.h"
#include "data/data_file.h"
#include "data/file_names.h"
#include "data/vfile.h"
#include "data/zip_issue.h"
#include "platform/data_dirs.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/user_folders.h"

namespace {

// When the current folder has no data file that can be read but one is there, *refused
// names it and says why.
int DataFileHere(std::string* refused) {
    std::string name, why;
    refused->clear();
    // The password may still come from the stored settings: CheckDataFilePassword tries it.
    DataFileState state = FindDataFile(&name, &why, false);
    if (state == DATAFILE_USABLE) {
        SetDataFile(name.c_str());
        if (DataFileFound()) return 1;
    }
    if (state == DATAFILE_UNUSABLE) *refused = "'" + name + "' " + why;
    return 0;
}

int RefuseDataFile(const std::string& refused) {
    std::string text =
        "Datafile (vork.dat) found in " + CurrentFolder() + " but it cannot be read:\n" + refused + ".";
    FatalError(text.c_str());
    return 0;
}

void AddIfFolder(InstalledIssues* out, const std::string& folder) {
    out->places.push_back(folder);
    if (IsFolder(folder)) out->folders.push_back(folder);
}

}  // namespace

std::string IssueFolderOfPath(const std::string& path) {
    return IsRegularFile(path) ? ParentFolder(path) : path;
}

int IsZipName(const std::string& path) {
    return path.size() > 4 && NameEqualNoCase(path.c_str() + path.size() - 4, ".zip");
}

std::string IssueFolderToRead(const std::string& path, std::string* error) {
    if (!IsZipName(path) || !IsRegularFile(path)) return IssueFolderOfPath(path);
    const std::string cache = UserCacheFolder();
    if (cache.empty()) {
        *error =
            "The zip '" + path + "' cannot be unpacked: no home folder is known for the reader's own files.";
        return "";
    }
    ZipUnpackResult unpacked = UnpackZippedIssue(path, cache + "/zips");
    if (!unpacked.ok) *error = unpacked.error;
    return unpacked.ok ? unpacked.issueFolder : "";
}

int NamesAnIssue(const std::string& path) {
    if (path.empty()) return 0;
    std::error_code error;
    const std::filesystem::path where = PathFromUtf8(path);
    if (IsFolder(path)) {
        // Names as the issue's maker wrote them: any letter case.
        auto holds = [&](const std::filesystem::path& folder, const char* name, bool wantFolder) {
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                if (!NameEqualNoCase(PathToUtf8(entry.path().filename()).c_str(), name)) continue;
                if (wantFolder ? entry.is_directory(error) : entry.is_regular_file(error)) return true;
            }
            return false;
        };
        if (holds(where, "vork.cfg", false) || holds(where, "vork.dat", false)) return 1;
        for (const auto& entry : std::filesystem::directory_iterator(where, error)) {
            if (NameEqualNoCase(PathToUtf8(entry.path().filename()).c_str(), "data") &&
                entry.is_directory(error) && holds(entry.path(), "vork.dat", false))
                return 1;
        }
        return 0;
    }
    if (!IsRegularFile(path)) return 0;
    const std::string leaf = PathToUtf8(where.filename());
    return NameEqualNoCase(leaf.c_str(), "vork.cfg") || IsZipName(leaf);
}

std::string IssueBesideTheProgram() {
    const std::string program = ProgramFolder();
    if (!program.empty() &&
        (IsRegularFile(program + "/data/vork.dat") || IsRegularFile(program + "/vork.dat")))
        return program;
    return "";
}

InstalledIssues FindInstalledIssues() {
    InstalledIssues found;
    std::vector<std::string> bases = DataFolders();
    // An issue unpacked with its reader (the Windows zip that vorktool bundle writes) is the
    // one to read, wherever the program was started from.
    const std::string program = ProgramFolder();
    const std::string beside = IssueBesideTheProgram();
    if (!beside.empty()) {
        found.places.push_back(beside);
        found.folders.push_back(beside);
    }
    // Issues the user or the system installed come before the demo, which is always there.
    for (const std::string& base : bases) {
        std::string issues = base + "/vork/issues";
        found.places.push_back(issues + "/");
        for (const std::string& name : SubfolderNames(issues)) found.folders.push_back(issues + "/" + name);
    }
    std::string share = InstalledShareFolder();
    if (!share.empty()) AddIfFolder(&found, share + "/vork/demo-issue");  // installed under any prefix
    if (!program.empty()) AddIfFolder(&found, program + "/demo-issue");   // the build folder
    for (const std::string& base : bases) AddIfFolder(&found, base + "/vork/demo-issue");
    return found;
}

int LocateDataFile(int searchInstalled) {
    std::string refused;
    if (DataFileHere(&refused)) return 1;
    std::string here = CurrentFolder();
    // A data file that is there but cannot be read is this folder's issue, broken: say so
    // rather than look elsewhere or call it missing.
    if (!refused.empty()) return RefuseDataFile(refused);
    InstalledIssues installed;
    if (searchInstalled) {
        installed = FindInstalledIssues();
        for (const std::string& folder : installed.folders) {
            if (ChangeDirectory(folder.c_str()) && DataFileHere(&refused)) return 1;
        }
        ChangeDirectory(here.c_str());
    }
    std::string text =
        "Datafile (vork.dat) not found!\nPlease reinstall Vork.\nLooked for data/vork.dat and vork.dat in " +
        here + ".";
    FatalError(text.c_str());
    if (!installed.places.empty()) {
        std::fprintf(stderr, "vork: no installed issue either; looked in:\n");
        for (const std::string& place : installed.places) std::fprintf(stderr, "  %s\n", place.c_str());
    }
    return 0;
}

int CheckDataFilePassword() {
    std::string name, why;
    DataFileState state = FindDataFile(&name, &why, true);
    // Looking closed the container: open again the one that is read.
    if (!name.empty()) SetDataFile(name.c_str());
    return state == DATAFILE_UNUSABLE ? RefuseDataFile("'" + name + "' " + why) : 1;
}
