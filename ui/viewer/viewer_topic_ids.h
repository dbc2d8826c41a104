// The Viewer's special topics by number: the numbers of the menu commands
// that ask for them (the main window's Help and File menus, the SEM
// Builder's and the Graph Editor's help items), which viewer_special_topic
// takes.
#pragma once

enum : int {
    VIEWER_TOPIC_LOG_VIEW = 96,            // the view lookup dialog, the open log offered
    VIEWER_TOPIC_PDF_DOC = 117,            // the manuals in the PDF reader
    VIEWER_TOPIC_FILE_VIEW = 118,          // the view lookup dialog
    VIEWER_TOPIC_ADVICE = 119,
    VIEWER_TOPIC_CONTENTS = 120,
    VIEWER_TOPIC_SEARCH = 121,             // the keyword search dialog
    VIEWER_TOPIC_COMMAND = 122,            // the command lookup dialog
    VIEWER_TOPIC_WHATSNEW = 123,
    VIEWER_TOPIC_UPDATE = 124,             // the update page
    VIEWER_TOPIC_NET = 125,
    VIEWER_TOPIC_NEWS = 126,
    VIEWER_TOPIC_SEM_MANUAL = 174,         // the SEM manual in the PDF reader
    VIEWER_TOPIC_SEM = 177,
    VIEWER_TOPIC_DTA_CONTENTS = 184,
    VIEWER_TOPIC_SEM_EXAMPLES = 188,
    VIEWER_TOPIC_RESOURCES = 345,
    VIEWER_TOPIC_GRAPH_EDITOR = 33111,
    VIEWER_TOPIC_VIEWER_ADVICE = 35599,
};
