// Every word whole, in every language, on the narrow strip page with Larger text, and its menu labels (e2e/support/textFit.ts).
import { describeTextFit } from '../support/textFit';

describeTextFit(['strip page 408 × 682 with Larger text'], { menuLabels: true });
