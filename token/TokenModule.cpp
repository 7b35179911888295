#include "token/TokenModule.h"

#include <cstring>

#include "common/Path.h"

namespace kestrove::token {

namespace {
using GetFunctionListFunction = CK_RV (*)(CK_FUNCTION_LIST** list);
}  // namespace

std::optional<std::string> ModulePath(platform::FileSystem& files) {
    const std::optional<std::string> system = files.SystemDirectory();
    // An empty folder would make "\tarnp11v211.dll", at the root of whatever drive is current.
    if (system && system->empty()) return std::nullopt;
    return common::JoinPath(system, kModuleFileName);
}

TokenModule::TokenModule(platform::SharedLibraries& libraries, platform::FileSystem& files)
    : libraries(libraries), files(files) {}

TokenModule::~TokenModule() {
    // Unloading an initialised module without C_Finalize could pull its code from under its
    // own threads; only Exit finalises, so otherwise it stays until the process ends.
    if (ready) library.LeaveLoaded();
}

bool TokenModule::Bind(TokenPrompts& prompts, const i18n::StringCatalog& texts) {
    const auto failing = [&](const i18n::Text& text) {
        prompts.ShowMessage(texts.GetString(text), MessageIcon::Error);
        return false;
    };
    switch (Load()) {
        case BindResult::Ready:
            return true;
        case BindResult::Missing:
            return failing(text::LoadModuleFailed);
        case BindResult::NoFunctionList:
            return failing(text::GetFunctionListFailed);
        case BindResult::InitializeFailed:
            break;
    }
    return failing(text::InitializeModuleFailed);
}

BindResult TokenModule::Load() {
    if (ready) return BindResult::Ready;
    // Whatever an earlier, failed attempt left is dropped, so that a module repaired in
    // between is loaded afresh.
    library.Unload();
    standard = nullptr;
    extension = nullptr;

    const std::optional<std::string> path = ModulePath(files);
    if (!path || libraries.Load(*path, library) != platform::LoadResult::Loaded) {
        return BindResult::Missing;
    }

    // A failed binding keeps no pointer into a module that is not ready.
    const auto failing = [&](BindResult result) {
        standard = nullptr;
        extension = nullptr;
        return result;
    };
    // The lists' results say nothing we act on; a list left empty (or without the entries we
    // call) is as good as a missing export, and we never call through it.
    const auto getFunctionList =
        reinterpret_cast<GetFunctionListFunction>(library.Find("C_GetFunctionList"));
    if (getFunctionList == nullptr) return failing(BindResult::NoFunctionList);
    getFunctionList(&standard);
    const auto getAuxFunctionList =
        reinterpret_cast<GetAuxFunctionListFunction>(library.Find("E_GetAuxFunctionList"));
    if (getAuxFunctionList == nullptr) return failing(BindResult::NoFunctionList);
    getAuxFunctionList(&extension);
    if (standard == nullptr || extension == nullptr || standard->C_Initialize == nullptr ||
        standard->C_GetSlotList == nullptr || ExtInitToken() == nullptr) {
        return failing(BindResult::NoFunctionList);
    }

    if (standard->C_Initialize(nullptr) != CKR_OK) return failing(BindResult::InitializeFailed);
    ready = true;
    return BindResult::Ready;
}

void TokenModule::Release() {
    if (!ready) return;
    if (standard->C_Finalize != nullptr) standard->C_Finalize(nullptr);
    library.Unload();
    standard = nullptr;
    extension = nullptr;
    ready = false;
}

ExtInitTokenFunction TokenModule::ExtInitToken() const {
    if (extension == nullptr) return nullptr;
    ExtInitTokenFunction function = nullptr;
    std::memcpy(&function, static_cast<const char*>(extension) + kExtInitTokenOffset,
                sizeof(function));
    return function;
}

}  // namespace kestrove::token
