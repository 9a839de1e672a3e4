/*
 * Replaces the whole state on reset, deleting the 3D objects it owned through SceneObjectDeleter.
 */
#include "core/app_state.h"

#include "engine3d/pd3d.h"
#include "engine3d/texture.h"

AppState g_app;

void ResetAppState() {
    g_app = AppState{};
}

void SceneObjectDeleter::operator()(pd3D* p) const {
    delete p;
}
void SceneObjectDeleter::operator()(pdTextureManager* p) const {
    delete p;
}
