part "reprotest"
.ci/reprotest "$scratch/reprotest"
