export { isOwnCatId } from '../content';
