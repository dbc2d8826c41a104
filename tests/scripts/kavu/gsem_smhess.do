* The structural-model Hessian builder against the Hessian of a gaussian
* non-recursive structural model's log likelihood taken directly with
* respect to its parameters by mpmath (gsem_smhess.inc,
* tests/ref/kbi_gsem_smhess_ref.py): the 19-argument form with an
* equation-specific random-effect parameter, a mean parameter and a further
* one, and the 14-argument form over the parameters without them.
quietly include gsem_smhess.inc
kavu
HWANT = HWANT_1 \ HWANT_2 \ HWANT_3
HWANT14 = HWANT14_1 \ HWANT14_2 \ HWANT14_3
PL = (&HZ, NULL)
PM = (&HW0, &HW1)
PS = (&HV0, &HV1)
R = J(3, 66, 9)
__gsem_deriv__gauss_sm_d2L(HEQB, HA, HNX, HNSEL, 1, PL, PM, PS, HDMUDB, HDMUDX, HDSDB, HDSDP, HD2BB, HD2BX, HD2SBB, HD2SBP, HG, HHZ, R)
mreldif(R, HWANT) < 1e-12
R14 = J(3, 36, 9)
__gsem_deriv__gauss_sm_d2L(HEQB, HA, HNX, HDMUDB, HDMUDX, HDSDB, HDSDP, HD2BB, HD2BX, HD2SBB, HD2SBP, HG, HHZ, R14)
mreldif(R14, HWANT14) < 1e-12
end
