package com.korva.dyndoc;

import com.korva.docx.Kr2Docx;

/** Records its call in the recording document writer's log. */
public final class Kr2Flexmark {
    private Kr2Flexmark() {}

    public static int filetoHTML(String in, String out, int flag) {
        return Kr2Docx.rec("Kr2Flexmark.filetoHTML", in, out, flag);
    }
}
