// Every word whole and every control in reach, in every language, on the browser play page at 1280 × 720,
// with and without Larger text (e2e/support/textFit.ts).
import { describeTextFit } from '../support/textFit';

describeTextFit(['play page 1280 × 720', 'play page 1280 × 720 with Larger text']);
