// The model importer of builds without assimp: every model is refused with the reason.
#include "model_import.h"

namespace outro {

bool ModelImportAvailable() {
    return false;
}

bool ImportModel(const std::string&, int, Model*, std::string* error) {
    *error =
        "this vorktool was built without assimp, so it reads no model files; "
        "make the outro with the vorktool of a Linux build";
    return false;
}

}  // namespace outro
