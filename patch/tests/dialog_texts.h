// The installer's texts as a person reads them, written out here rather
// than taken from the installer, so a changed letter in the installer's
// table shows in its tests.
#pragma once

namespace patchtest {

constexpr const char* kTitleText = "Quorrel  2 - patch";
constexpr const char* kAboutText = "&About...";
constexpr const char* kGameNotFoundText = "Игра не обнаружена на вашем компьютере";
constexpr const char* kNoDiskSpaceText =
    "Не хватает места на диске.\nВы можете освободить место на диске или переустановить игру не другой диск, "
    "где места больше.";
constexpr const char* kMinimalInstallText =
    "Игра была установлена в режиме \"minmal\".\nВ этом режиме нельзя установить patch, поэтому "
    "переинсталлируйте игру в режиме maximum или medium.";
constexpr const char* kIntroText = "Это - patch для игры Quorrel - 2\n\nУстановить Patch?";
constexpr const char* kCopyingText = "Копируем файлы";
constexpr const char* kFinishedText = "Установка завершена\n\nДля выхода нажмите \"OK\" .";
constexpr const char* kAskCancelText = "Вы уверены, что хотите прервать установку patch-а?";

// What the installer says after it undid an installation a kill left
// unfinished, and what its failures end with.
constexpr const char* kUnfinishedPutBackText =
    "The last installation of this patch did not finish. The game was put back as it was before it.";
constexpr const char* kAskPutBackText =
    "The last installation of this patch did not finish. To put the game back as it was before it, "
    "rovanfix will:";
constexpr const char* kGameLeftAsItWasText = "Nothing was installed: the game was left as it was.";

}  // namespace patchtest
