// The installer's string table.
#include "patch/installer_texts.h"

// Looks up a dialog text by id in a switch over string literals, so the returned pointer stays
// valid for the whole run and nobody frees it. The ids start at 101, which lets PatchInstaller
// treat a check result of 0 as no refusal and pass any other result straight in here.
const char* installerString(int id) {
    switch (id) {
        case kStringAbout:
            return "&About...";
        case kStringGameNotFound:
            return "Игра не обнаружена на вашем компьютере";
        case kStringNoDiskSpace:
            return "Не хватает места на диске.\nВы можете освободить место на диске или переустановить игру "
                   "не "
                   "другой диск, где места больше.";
        case kStringMinimalInstall:
            return "Игра была установлена в режиме \"minmal\".\nВ этом режиме нельзя установить patch, "
                   "поэтому "
                   "переинсталлируйте игру в режиме maximum или medium.";
        case kStringIntro:
            return "Это - patch для игры Quorrel - 2\n\nУстановить Patch?";
        case kStringCopying:
            return "Копируем файлы";
        case kStringFinished:
            return "Установка завершена\n\nДля выхода нажмите \"OK\" .";
        case kStringAskCancel:
            return "Вы уверены, что хотите прервать установку patch-а?";
        default:
            // Empty rather than null, because callers build a std::string directly from the
            // result.
            return "";
    }
}
