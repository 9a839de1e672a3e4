#include "data/zip_issue.h"

// Builds without a zip library (the browser's page unpacks zips itself).
int ZippedIssuesSupported() {
    return 0;
}

ZipUnpackResult UnpackZippedIssue(const std::string& zipPath, const std::string&) {
    ZipUnpackResult result;
    result.error =
        "The zip '" + zipPath + "' cannot be opened by this build of Vork: unpack it and open its folder.";
    return result;
}
