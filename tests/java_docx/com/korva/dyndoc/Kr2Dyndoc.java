package com.korva.dyndoc;

import com.korva.docx.Kr2Docx;

/** Records its call in the recording document writer's log. */
public final class Kr2Dyndoc {
    private Kr2Dyndoc() {}

    public static int filetoHTML(String in, String out, int reserved, int flag) {
        return Kr2Docx.rec("Kr2Dyndoc.filetoHTML", in, out, reserved, flag);
    }
}
