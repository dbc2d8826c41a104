// The translator settings in the settings file: the defaults of every
// record, then the stored sections loaded over them at start-up, and the
// sections written back when the preferences are saved.
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/graphics/translators/transmap.h"

void prefs_translators_defaults()
{
    transmap_reset();
    translator_defaults_txt(&tr_kmcl2log, true);
    translator_defaults_txt(&tr_kmcl2txt, false);
    translator_defaults_txt(&tr_viewer2txt, false);
    translator_defaults_txt(&tr_results2txt, false);
}

void prefs_load_translators()
{
    transmap_load();
    translator_settings_load_log(&tr_kmcl2txt, "trkmcl2txt");
    translator_settings_load_log(&tr_kmcl2log, "trkmcl2log");
    translator_settings_load_log(&tr_viewer2txt, "trViewer2txt");
    translator_settings_load_log(&tr_results2txt, "trResults2txt");
}

void prefs_translators_save()
{
    transmap_save();
    translator_settings_save_log(&tr_kmcl2txt, "trkmcl2txt");
    translator_settings_save_log(&tr_kmcl2log, "trkmcl2log");
    translator_settings_save_log(&tr_viewer2txt, "trViewer2txt");
    translator_settings_save_log(&tr_results2txt, "trResults2txt");
}
