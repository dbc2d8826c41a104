s/^\(      set processors       1          1-\)[0-9]*$/\1NPROC/
s/^\(      set locale_ui        \).*$/\1LOCALE/
