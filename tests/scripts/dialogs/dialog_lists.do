* Contents lists built when a dialog's objects are made: shared arrays from
* version 9 on, private ones before and for the kinds that name data.
global GREETING Hello
set obs 1
generate price = 1
generate weight = 2
matrix A = (1,2,3\4,5,6)
matrix V = (1,2,3,4,5)
matrix S = (1,2\3,4)
constraint 1 price = weight
_dialog create lst
display "`.lst_dlg.main.cb_col.contents' `.lst_dlg.main.cb_col.values'"
display "`.lst_dlg._dc_colors.arrnels': [`.lst_dlg._dc_colors[1]'] [`.lst_dlg._dc_colors[2]'] [`.lst_dlg._dc_colors[3]'] [`.lst_dlg._dc_colors[4]']"
display "[`.lst_dlg._dv_colors[1]'] [`.lst_dlg._dv_colors[2]'] [`.lst_dlg._dv_colors[3]']"
display "`.lst_dlg.main.cb_cus.contents': [`.lst_dlg._dc__colors[1]'] [`.lst_dlg._dv__colors[1]']"
display "`.lst_dlg.main.lb_mat.contents' `.lst_dlg.main.lb_mat.values' `.lst_dlg._dclst_0.arrnels'"
display "`.lst_dlg.main.lb_vec.contents' `.lst_dlg.main.lb_vec.values': `.lst_dlg._dclst_1[1]' `.lst_dlg._dvlst_1[1]'"
display "`.lst_dlg.main.lb_lst.contents' `.lst_dlg.main.lb_lst.values': `.lst_dlg.choices[1]' / `.lst_dlg.choices[2]' / `.lst_dlg.choices[3]'"
display "`.lst_dlg.main.cb_yn.contents' `.lst_dlg.main.cb_yn.values' `.lst_dlg._dv_yesno[2]'"
display "`.lst_dlg.main.cb_con.contents' `.lst_dlg.main.cb_con.values': `.lst_dlg._dclst_2[1]' = `.lst_dlg._dvlst_2[1]'"
display "`.lst_dlg.main.cb_glo.contents' `.lst_dlg.main.cb_glo.values'"
* Before version 9 every control has arrays of its own.
_dialog create old
display "`.old_dlg.main.lb1.contents' `.old_dlg.main.lb2.contents' `.old_dlg.main.cb1.contents' `.old_dlg.main.cb1.values'"
display "`.old_dlg._dclst_1.arrnels' `.old_dlg._dclst_1[1]' `.old_dlg._dvlst_1[1]'"
