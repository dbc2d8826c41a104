// The families of Kavu built-in handlers, each a table of (name, handler)
// rows ending with a row whose name is null. kv_builtin_families lists them
// (ending with null); the dispatch table is filled from it on first use.
#pragma once
#include "kernel/kavu/vm/kv_builtins.h"

// Machine and call conventions: opcount().
extern const KavuBuiltinImpl kbi_family_machine[];
// Distribution and special functions elementwise (kernel/kavu/builtins/math).
extern const KavuBuiltinImpl kbi_family_dist[];
// The logistic distribution functions.
extern const KavuBuiltinImpl kbi_family_logistic[];
// Rounding and remainder.
extern const KavuBuiltinImpl kbi_family_round[];
// Elementary functions of real and complex matrices, arg().
extern const KavuBuiltinImpl kbi_family_elem[];
// C, Re, Im, conj, abs, isrealvalues and the relative differences.
extern const KavuBuiltinImpl kbi_family_complex_parts[];
// Discrete probabilities: poissonp() to hypergeometricp().
extern const KavuBuiltinImpl kbi_family_discrete[];
// Random variates and their generator twins.
extern const KavuBuiltinImpl kbi_family_random[];
// Uniform draws, uniform integers, seeds and generator states.
extern const KavuBuiltinImpl kbi_family_uniform[];
// rdiscrete() and the generator-bit built-ins.
extern const KavuBuiltinImpl kbi_family_rdiscrete[];
// The Box-Cox smearing estimate.
extern const KavuBuiltinImpl kbi_family_boxcox[];
// Matrix utilities: constructors and reshaping; sums and extremes; truth
// and missing tests; in-place edits; value queries.
extern const KavuBuiltinImpl kbi_family_construct[];
extern const KavuBuiltinImpl kbi_family_sums[];
extern const KavuBuiltinImpl kbi_family_truth[];
extern const KavuBuiltinImpl kbi_family_edit[];
extern const KavuBuiltinImpl kbi_family_queries[];
// Selection and ordering; symmetry, epsilon and minindex; banded storage;
// vec and pattern matrices.
extern const KavuBuiltinImpl kbi_family_select[];
extern const KavuBuiltinImpl kbi_family_symmetry[];
extern const KavuBuiltinImpl kbi_family_banded[];
extern const KavuBuiltinImpl kbi_family_vec[];
// Strings: bytes; tokens, regular expressions and patterns; numbers as
// text; Unicode lengths and escapes, case, character positions, search,
// regular expressions, words, collation, code pages, columns and single
// characters, locale lists and file identity.
extern const KavuBuiltinImpl kbi_family_bytes[];
extern const KavuBuiltinImpl kbi_family_patterns[];
extern const KavuBuiltinImpl kbi_family_numtext[];
extern const KavuBuiltinImpl kbi_family_ulength[];
extern const KavuBuiltinImpl kbi_family_ucase[];
extern const KavuBuiltinImpl kbi_family_upos[];
extern const KavuBuiltinImpl kbi_family_usearch[];
extern const KavuBuiltinImpl kbi_family_uregex[];
extern const KavuBuiltinImpl kbi_family_uwords[];
extern const KavuBuiltinImpl kbi_family_ucollate[];
extern const KavuBuiltinImpl kbi_family_ucodepage[];
extern const KavuBuiltinImpl kbi_family_ucolumns[];
extern const KavuBuiltinImpl kbi_family_ulocales[];

// Run-time queries, Break and more control, exit and errors, binary
// buffers, directories, matrix keys, timers.
extern const KavuBuiltinImpl kbi_family_runtime[];
extern const KavuBuiltinImpl kbi_family_control[];
extern const KavuBuiltinImpl kbi_family_buffers[];
extern const KavuBuiltinImpl kbi_family_dirs[];
extern const KavuBuiltinImpl kbi_family_keys[];
extern const KavuBuiltinImpl kbi_family_timers[];
// Values as the machine keeps them: invsym(), _invsym(), the in-place
// transposes, _tokenget().
extern const KavuBuiltinImpl kbi_family_vm_core[];
// File handles: fopen(), fget(), fput(), fclose(), fputmatrix() ... and
// their twins.
extern const KavuBuiltinImpl kbi_family_files[];
// Files by name, paths and URLs, hashing, the Fourier transform
// (kernel/kavu/builtins/io).
extern const KavuBuiltinImpl kbi_family_fileops[];
extern const KavuBuiltinImpl kbi_family_paths[];
extern const KavuBuiltinImpl kbi_family_hash[];
extern const KavuBuiltinImpl kbi_family_fft[];
// displayas(), display(), displayflush(), printf(), errprintf(), sprintf().
extern const KavuBuiltinImpl kbi_family_output[];
// crexternal(), findexternal(), rmexternal(), direxternal(), nameexternal().
extern const KavuBuiltinImpl kbi_family_externals[];
// The vendor database built-ins: _check_for_haver_dll() ... _haver_load_data().
extern const KavuBuiltinImpl kbi_family_haver[];

// Date and time conversions, clock compositions, business calendars and
// date texts.
extern const KavuBuiltinImpl kbi_family_dates[];

// Decompositions, solvers and densities over LAPACK; series, fractional
// differencing, Toeplitz prediction and quadrature nodes.
extern const KavuBuiltinImpl kbi_family_cholesky[];
extern const KavuBuiltinImpl kbi_family_densities[];
extern const KavuBuiltinImpl kbi_family_lu[];
extern const KavuBuiltinImpl kbi_family_series[];
extern const KavuBuiltinImpl kbi_family_quadnodes[];
extern const KavuBuiltinImpl kbi_family_symeigen[];
extern const KavuBuiltinImpl kbi_family_eigen[];
extern const KavuBuiltinImpl kbi_family_svd[];
extern const KavuBuiltinImpl kbi_family_qr[];
// Cross products X'Z over the complete rows, Givens rotations.
extern const KavuBuiltinImpl kbi_family_cross[];
// Deviation cross products (X - xm)'W(Z - zm).
extern const KavuBuiltinImpl kbi_family_crossdev[];
// Sums, cross products and products panel by panel.
extern const KavuBuiltinImpl kbi_family_panel[];
// Contrast matrices: contrastmat().
extern const KavuBuiltinImpl kbi_family_contrast[];
// Traces with a diagonal matrix, panel demeaning and bin interactions.
extern const KavuBuiltinImpl kbi_family_trace[];
// Kernel weights, densities and cross-validation helpers of
// nonparametric regression.
extern const KavuBuiltinImpl kbi_family_npreg[];
// Nearest-neighbour matching.
extern const KavuBuiltinImpl kbi_family_matchnn[];
// Spreadsheet workbooks: workbook handles, sheets, formats and fonts;
// cell and column writers and readers.
extern const KavuBuiltinImpl kbi_family_xlbook[];
extern const KavuBuiltinImpl kbi_family_xlcells[];
// Sheet layout; column letters and cell labels.
extern const KavuBuiltinImpl kbi_family_xlsheet[];
// Format and font setters, cell formats.
extern const KavuBuiltinImpl kbi_family_xlfmt[];
// Typed and forced column reads.
extern const KavuBuiltinImpl kbi_family_xlread[];

// Plane geometry: line meetings, box and ellipse crossings, the nearest
// point of a segment.
extern const KavuBuiltinImpl kbi_family_geo[];
// Storage order for LAPACK: _flopin() and _flopout().
extern const KavuBuiltinImpl kbi_family_flop[];
// The in-place block kernels of the diagonal-vech estimator.
extern const KavuBuiltinImpl kbi_family_dvech[];
// Its derivative products.
extern const KavuBuiltinImpl kbi_family_dvech_deriv[];
// Its multivariate t log-likelihood, with all blocks kept or with rolling
// histories.
extern const KavuBuiltinImpl kbi_family_dvech_tdist[];

// The optimiser's compiled kernels: linear predictors and their column
// edits, _negate(); score and Hessian sums; the model evaluators; the
// instrumental-variables loops (kernel/kavu/builtins/mopt).
extern const KavuBuiltinImpl kbi_family_mopt_xb[];
extern const KavuBuiltinImpl kbi_family_mopt_sums[];
extern const KavuBuiltinImpl kbi_family_mopt_eval[];
extern const KavuBuiltinImpl kbi_family_mopt_ordered[];
extern const KavuBuiltinImpl kbi_family_mopt_iv[];
// Haplotype pairs, frequency EM and the haplotype regression likelihood;
// the random-effects model kernels.
extern const KavuBuiltinImpl kbi_family_mopt_haplo[];
extern const KavuBuiltinImpl kbi_family_mopt_xtgm[];

// Multivariate normal probabilities, their derivatives, GHK simulation and
// Halton points (kernel/kavu/builtins/mvnormal).
extern const KavuBuiltinImpl kbi_family_mvnormal[];
extern const KavuBuiltinImpl kbi_family_mvnderiv[];
extern const KavuBuiltinImpl kbi_family_mvnd2[];
extern const KavuBuiltinImpl kbi_family_ghk[];

extern const KavuBuiltinImpl *const kv_builtin_families[];
// Command lines from Kavu: korva(), _korva(), kr_macroexpand() (kernel/kavu/builtins/bridge).
extern const KavuBuiltinImpl kbi_family_korva[];
// Macros, scalars and c() through the shared name grammar: kr_local(), kr_global(), ...
extern const KavuBuiltinImpl kbi_family_names[];
// Single dataset cells and variable numbers: _kr_data(), _kr_store(), kr_varindex(), ...
extern const KavuBuiltinImpl kbi_family_cells[];
// Blocks of the dataset: kr_data(), kr_sdata(), kr_store(), kr_sstore().
extern const KavuBuiltinImpl kbi_family_data[];
// Observations and temporary names: kr_addobs(), _kr_addobs(), kr_tempname(), kr_tempfilename().
extern const KavuBuiltinImpl kbi_family_shape[];
// Generalized SEM codes: __gsem_family_link_id(), __gsem_link_id(), __gsem_irls_res(), __gsem_ll_constant() (kernel/kavu/builtins/gsem).
extern const KavuBuiltinImpl kbi_family_gsem_codes[];
// Its linear-predictor products: __gsem_XL(), __gsem_dXL(), __gsem_xpSy().
extern const KavuBuiltinImpl kbi_family_gsem_products[];
// Its evaluator of the families without an auxiliary parameter: __gsem_eval_noaux().
extern const KavuBuiltinImpl kbi_family_gsem_noaux[];
// Its evaluators of the families with one auxiliary parameter: __gsem_eval_scale(), __gsem_Aeval_scale(), __gsem_eval_scale_aw().
extern const KavuBuiltinImpl kbi_family_gsem_scale[];
// Its ordinal evaluators: __gsem_eval_ordinal(), __gsem_Aeval_ordinal().
extern const KavuBuiltinImpl kbi_family_gsem_ordinal[];
// Dataset views: kr_view(), kr_sview(), kr_subview(), isview(), kr_viewvars(), ...
extern const KavuBuiltinImpl kbi_family_views[];
// Named matrices and stored results: kr_matrix(), kr_replacematrix(), kr_rclear(), ...
extern const KavuBuiltinImpl kbi_family_matrices[];
// Dropping and keeping variables and observations: kr_dropvar(), kr_keepobsin(), ...
extern const KavuBuiltinImpl kbi_family_dropkeep[];
// Variable properties: kr_varname(), kr_vartype(), kr_varformat(), kr_varlabel(), ...
extern const KavuBuiltinImpl kbi_family_varprops[];
// Value-label sets: kr_vlexists(), kr_vlmap(), kr_vlmodify(), ...
extern const KavuBuiltinImpl kbi_family_vlabels[];
// Varlists: _kr_varlist(), _kr_ivarlist(), _kr_unab(), kr_tsrevar(), _kr_tsrevar().
extern const KavuBuiltinImpl kbi_family_varlists[];
// Matrix labels: kr_matrixrowstripe(), kr_matrixcolstripe() and the prefix names.
extern const KavuBuiltinImpl kbi_family_stripes[];
// Name listings: kr_dir(), kr_char_dir(), kr_char_rm().
extern const KavuBuiltinImpl kbi_family_listings[];
// Stripe queries: kr_matrix*stripe_split(), _fvinfo(), _term_index(), kr_matrix*numb(), ...
extern const KavuBuiltinImpl kbi_family_stripe_queries[];
// Saved estimation objects as vectors: kr_sys_getusb(), kr_sys_putusb(), kr_sys_lastest(), ...
extern const KavuBuiltinImpl kbi_family_estobjects[];
// Its multinomial evaluators: __gsem_eval_mlogit(), __gsem_eval_fmlogit().
extern const KavuBuiltinImpl kbi_family_gsem_mlogit[];
// Its conditional means: __gsem_mu().
extern const KavuBuiltinImpl kbi_family_gsem_mu[];
// Its predictions at the observed outcome: __gsem_predict_dens(), __gsem_predict_dist(), __gsem_predict_surv().
extern const KavuBuiltinImpl kbi_family_gsem_predict[];
// Dynamic-panel GMM tables: _xtdpd_getpinfoi(), _xtdpd_mkzlev_infoi(), _xtdpd_update_tinfoi() (kernel/kavu/builtins/xtdpd).
extern const KavuBuiltinImpl kbi_family_xtdpd_tables[];
// Its instrument matrix _xtdpd_mkzi().
extern const KavuBuiltinImpl kbi_family_xtdpd_instruments[];
// Its moment sums: _xtdpd_inmult3i(), _xtdpd_inmult4i(), _xtdpd_level_mka2i(), _xtdpd_glsaccum3i().
extern const KavuBuiltinImpl kbi_family_xtdpd_moments[];
// Its weight-matrix derivatives: _xtdpd_mka3ji(), _xtdpd_mka3j_zL0i(), _xtdpd_mka3j_sysi().
extern const KavuBuiltinImpl kbi_family_xtdpd_deriv[];
// Robust and survey variance work: _robust_work() (kernel/kavu/builtins/robust).
extern const KavuBuiltinImpl kbi_family_robust[];
// Localised interface texts: _parse_rsrcstr().
extern const KavuBuiltinImpl kbi_family_rsrcstr[];
// LAPACK's standard eigenvalue problem routines with their own argument
// lists (kernel/kavu/builtins/lapack).
extern const KavuBuiltinImpl kbi_family_lapack_eigen[];
// LAPACK's Schur factorization, reordering and triangular eigenvectors.
extern const KavuBuiltinImpl kbi_family_lapack_schur[];
// Selected eigenvalues of symmetric and Hermitian matrices; machine
// constants and banded products.
extern const KavuBuiltinImpl kbi_family_lapack_symeig[];
extern const KavuBuiltinImpl kbi_family_lapack_machine[];
// LAPACK's generalized eigenvalue problem: balancing, reduction, QZ,
// eigenvectors and reordering.
extern const KavuBuiltinImpl kbi_family_lapack_general[];
// Lower-triangular inverse and solve; Cholesky with rank detection.
extern const KavuBuiltinImpl kbi_family_lapack_triangular[];
extern const KavuBuiltinImpl kbi_family_lapack_factorsym[];
// Products with elementary unit matrices: _crmult(), _crmultI(), _crImult().
extern const KavuBuiltinImpl kbi_family_lapack_unitmult[];
// Third- and fourth-moment covariance matrices: _cov_ms(), _cov_ss().
extern const KavuBuiltinImpl kbi_family_lapack_moments[];
// Survey estimates: _svy() (kernel/kavu/builtins/robust).
extern const KavuBuiltinImpl kbi_family_svy[];
// PDF documents: documents and paragraphs; tables and their cells; tables
// filled from a whole matrix (kernel/kavu/builtins/pdf).
extern const KavuBuiltinImpl kbi_family_pdfdoc[];
extern const KavuBuiltinImpl kbi_family_pdftable[];
extern const KavuBuiltinImpl kbi_family_pdffill[];
// Tables filled from dataset variables.
extern const KavuBuiltinImpl kbi_family_pdfdata[];
// Word documents through the Java document writer (kernel/kavu/builtins/docx).
extern const KavuBuiltinImpl *const kbi_family_docx;
// Word-document tables filled from matrices and Kavu values.
extern const KavuBuiltinImpl kbi_family_docxfill[];
extern const KavuBuiltinImpl *const kbi_family_proj;
// Markdown to HTML through Java: _dyndoc_tohtml(), _dyndoc_flexmark().
extern const KavuBuiltinImpl kbi_family_dyndoc[];
// _contrast_parse() and _margins_parse() over the contrast engine
// (kernel/kavu/builtins/contrast).
extern const KavuBuiltinImpl kbi_family_contrast_parse[];
// The latent-variable name list and the stripe-element rewriters
// (kernel/kavu/builtins/contrast/kbi_latent.cpp).
extern const KavuBuiltinImpl kbi_family_latent[];
// The square-root Kalman filter of state-space models: _ss_evalfilter_u(),
// _kf_update_u() (kernel/kavu/builtins/statespace).
extern const KavuBuiltinImpl kbi_family_statespace[];
// Its parallel evaluations of many model copies and moment residuals:
// _ss_hessian_u(), _ss_nls_omp(), _ss_F_u().
extern const KavuBuiltinImpl kbi_family_ss_parallel[];
// Multivariate GARCH: the variance recursions and the CCC, DCC and VCC log
// likelihoods (kernel/kavu/builtins/mgarch).
extern const KavuBuiltinImpl kbi_family_mgarch[];
// Radial basis interpolation: _rbf_tps_setup(), _rbf_shepard()
// (kernel/kavu/builtins/rbf).
extern const KavuBuiltinImpl kbi_family_rbf[];
// Generalized SEM multivariate normal outcomes: __gsem_mvpat(), __gsem_Aeval_gaussian(), __gsem_eval_gaussian(), __qform_in_vech_rows().
extern const KavuBuiltinImpl kbi_family_gsem_mvn[];
// Its structural-model Hessian builder: __gsem_deriv__gauss_sm_d2L().
extern const KavuBuiltinImpl kbi_family_gsem_smhess[];
// Its quadrature steps and log-scale sums: __gsem_update_abs(), __gsem_update_wgt(), __gsem_scale_wgt(), __gsem_adapt_abs(), __gsem_rescale().
extern const KavuBuiltinImpl kbi_family_gsem_quad[];
// Its likelihood derivative transforms: __gsem_outer(), __gsem_exp_colsum(), __gsem_dF_product(), __gsem_d2F_expr(), __gsem_d2L_expr().
extern const KavuBuiltinImpl kbi_family_gsem_dtrans[];
// Its row helpers: __gsem_sum_arg1(), __gsem_prod_arg1(), __gsem_div_arg1(), __gsem_colfill(), __gsem_colprod(), __gsem_colprod2(), __gsem_ps_colprod*().
extern const KavuBuiltinImpl kbi_family_gsem_rows[];
// Its index mapping: __gsem_vec2mat(), __gsem_mat2vec(), __gsem_accum_mat2vec(), __gsem_accum_vechmat2mat().
extern const KavuBuiltinImpl kbi_family_gsem_index[];
// The linear SEM derivative built-ins: __sem_d2L_dS2(), __sem_d2L_dth2(), __sem_AtBA(), __sem_dLdt_vechD().
extern const KavuBuiltinImpl kbi_family_sem_deriv[];
